// Runs in a worker (core/collation.js): the first collator of the process loads the engine's
// collation data, which takes longer than a frame. Made here first, off the page's thread, the
// page's own collator that orders the notebooks then comes from the data already loaded.
new Intl.Collator()
close()
