// The front end's import rules, checked by dependency-cruiser (the `imports` CTest test): the core
// serves the editor and the pages and imports neither, the editor calls the notes service only
// through what its host hands it, and no module imports itself back.
/** @type {import('dependency-cruiser').IConfiguration} */
module.exports = {
  forbidden: [
    {
      name: 'core-imports-no-page',
      comment: 'frontend/core/ is what the pages build on; a page it needed would belong there.',
      severity: 'error',
      from: { path: '^frontend/core/' },
      to: { path: '^frontend/pages/' },
    },
    {
      name: 'core-imports-no-editor',
      comment: 'frontend/core/ is what the editor builds on, not the other way round.',
      severity: 'error',
      from: { path: '^frontend/core/' },
      to: { path: '^frontend/editor/' },
    },
    {
      name: 'editor-imports-no-api-client',
      comment: 'The editor is handed what it asks of the notes service (image sources, uploads, the note search) by the page that hosts it.',
      severity: 'error',
      from: { path: '^frontend/editor/' },
      to: { path: '^frontend/core/(api|apiClient|endpoints|transport|registries)\\.js$' },
    },
    {
      name: 'no-cycle',
      comment: 'A cycle makes the order modules start in depend on which one is imported first.',
      severity: 'error',
      from: {},
      to: { circular: true },
    },
  ],
  options: {
    doNotFollow: { path: 'node_modules' },
    moduleSystems: ['es6'],
    enhancedResolveOptions: { extensions: ['.js', '.mjs', '.vue'] },
  },
}
