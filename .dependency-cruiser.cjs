// The front end's import rules, checked by dependency-cruiser (the `imports` CTest test): the core
// serves the editor and the pages and imports neither, within the core the modules at its top
// serve its folders and import none of them, the editor calls the notes service only through what
// its host hands it, and no module imports itself back.

// The modules at core/'s top that join its folders for what stands above core/ (the API client with
// the session store, a quick note's content with the HTML escape): they may import a folder,
// since nothing inside core/ imports them.
const CORE_TOP_FOR_PAGES = '^frontend/core/(api|quickNoteContent)\\.js$'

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
      name: 'core-top-imports-no-core-folder',
      comment:
        "core/'s top is what its folders build on: a module there that needed a folder's module would make the arrows run down and back up, and belongs in that folder.",
      severity: 'error',
      from: { path: '^frontend/core/[^/]+$', pathNot: CORE_TOP_FOR_PAGES },
      to: { path: '^frontend/core/[^/]+/' },
    },
    {
      name: 'core-folders-import-no-page-side-top',
      comment: "A module at core/'s top that imports its folders serves what stands above core/; a folder importing it would run back up.",
      severity: 'error',
      from: { path: '^frontend/core/[^/]+/' },
      to: { path: CORE_TOP_FOR_PAGES },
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
