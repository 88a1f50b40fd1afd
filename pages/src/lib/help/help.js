// The program's own help: every topic text compiled in, parsed once when this module loads.
import { buildTopics, imageTable } from './parse.js';

const texts = import.meta.glob('./topics/*.md', { query: '?raw', import: 'default', eager: true });
const imageFiles = import.meta.glob('./images/*', { query: '?url', import: 'default', eager: true });

export const helpImages = imageTable(imageFiles);
export const topics = buildTopics(texts, helpImages);

export function findTopic(slug) {
  return topics.find((t) => t.slug === slug) ?? null;
}
