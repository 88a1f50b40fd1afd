// The help articles' small Markdown dialect: a front-matter header, headings of level 2
// and 3, paragraphs, lists, tips ("> " lines) and images, with bold, code and links inline.

// "1. Set how often you file" → "1-set-how-often-you-file"
export function headingId(text) {
  return String(text)
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-/, '')
    .replace(/-$/, '');
}

const inlineForms = [
  { type: 'bold', pattern: /\*\*(.+?)\*\*/ },
  { type: 'code', pattern: /`([^`]+)`/ },
  { type: 'link', pattern: /\[([^\]]*)\]\(([^)\s]+)\)/ }
];

// Spans of one text: the earliest form wins; at the same place bold, then code, then link.
// Forms don't nest.
export function parseInline(text) {
  const spans = [];
  let rest = String(text);
  while (rest) {
    let best = null;
    for (const form of inlineForms) {
      const match = form.pattern.exec(rest);
      if (match && (best === null || match.index < best.match.index)) best = { form, match };
    }
    if (!best) {
      spans.push({ type: 'text', text: rest });
      break;
    }
    const { form, match } = best;
    if (match.index > 0) spans.push({ type: 'text', text: rest.slice(0, match.index) });
    if (form.type === 'link') spans.push({ type: 'link', text: match[1], href: match[2] });
    else spans.push({ type: form.type, text: match[1] });
    rest = rest.slice(match.index + match[0].length);
  }
  return spans;
}

const headerLine = /^([A-Za-z0-9_]+):\s*(.*)$/;

// { header, body }: the header keys when the text opens with a "---" block.
export function splitFrontMatter(text) {
  const lines = String(text).split(/\r?\n/);
  const header = {};
  if (lines[0] !== '---') return { header, body: String(text) };
  const end = lines.indexOf('---', 1);
  if (end < 0) return { header, body: String(text) };
  for (const line of lines.slice(1, end)) {
    const match = headerLine.exec(line);
    if (match) header[match[1]] = match[2].trim();
  }
  return { header, body: lines.slice(end + 1).join('\n') };
}

const headingLine = /^(#{2,3})[ \t]+(.+)$/;
const imageLine = /^!\[([^\]]*)\]\(([^\s)]+)\)$/;
const itemLine = /^(-|(\d+)\.)[ \t]+(.+)$/;

// The blocks of an article body. images maps a help image's file name to its address.
export function parseBlocks(body, images = {}) {
  const blocks = [];
  let paragraph = [];
  let list = null;
  let tip = [];

  const close = () => {
    if (paragraph.length) blocks.push({ type: 'paragraph', content: parseInline(paragraph.join(' ')) });
    if (list) {
      blocks.push({
        type: 'list',
        ordered: list.ordered,
        start: list.start,
        items: list.items.map((item) => parseInline(item))
      });
    }
    if (tip.length) blocks.push({ type: 'tip', content: parseInline(tip.join(' ')) });
    paragraph = [];
    list = null;
    tip = [];
  };

  for (const raw of String(body).split(/\r?\n/)) {
    const line = raw.trim();
    let match;
    if (!line) {
      close();
    } else if ((match = headingLine.exec(line))) {
      close();
      const text = match[2].trim();
      blocks.push({ type: 'heading', level: match[1].length, text, id: headingId(text) });
    } else if ((match = imageLine.exec(line))) {
      close();
      const file = match[2];
      blocks.push({ type: 'image', alt: match[1], file, src: Object.hasOwn(images, file) ? images[file] : null });
    } else if (line.startsWith('>')) {
      if (paragraph.length || list) close();
      const rest = line.slice(1);
      tip.push(rest.startsWith(' ') ? rest.slice(1) : rest);
    } else if ((match = itemLine.exec(line))) {
      const ordered = match[2] !== undefined;
      if (paragraph.length || tip.length || (list && list.ordered !== ordered)) close();
      if (!list) list = { ordered, start: ordered ? Number(match[2]) : 1, items: [] };
      list.items.push(match[3]);
    } else if (list && /^[ \t]/.test(raw)) {
      list.items[list.items.length - 1] += ' ' + line;
    } else {
      if (list || tip.length) close();
      paragraph.push(line);
    }
  }
  close();
  return blocks;
}

export function parseTopic(slug, text, images = {}) {
  const { header, body } = splitFrontMatter(text);
  return {
    slug,
    title: header.title ?? slug,
    summary: header.summary ?? '',
    blocks: parseBlocks(body, images)
  };
}

// Topics keyed by slug from a map of file paths ("./topics/backups.md") to their texts,
// sorted by title as the web view compares texts.
export function buildTopics(files, images = {}) {
  return Object.entries(files)
    .map(([file, text]) => parseTopic(file.replace(/^.*\//, '').replace(/\.md$/, ''), text, images))
    .sort((a, b) => a.title.localeCompare(b.title));
}

export function imageTable(files) {
  return Object.fromEntries(Object.entries(files).map(([file, address]) => [file.replace(/^.*\//, ''), address]));
}
