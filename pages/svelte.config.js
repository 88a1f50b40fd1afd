import adapter from '@sveltejs/adapter-static';

/** @type {import('@sveltejs/kit').Config} */
const config = {
  kit: {
    // A single page: every route address is answered with index.html and routed here.
    adapter: adapter({ pages: 'build', assets: 'build', fallback: 'index.html', strict: true }),
    // Absolute addresses, so a deep route such as /sales/invoices/12 loads the same files.
    paths: { base: '', relative: false },
    version: { name: '1797526910482', pollInterval: 0 },
    output: { preloadStrategy: 'modulepreload' }
  }
};

export default config;
