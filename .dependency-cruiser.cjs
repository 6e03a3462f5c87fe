// The front end's import rules, checked by dependency-cruiser (the `imports` CTest test): the core
// serves the editor and the pages and imports neither, and no module imports itself back.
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
