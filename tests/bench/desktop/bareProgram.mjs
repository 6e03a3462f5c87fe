// The bare Qt WebEngine programs that Velnor is measured against. Velnor draws with Qt Quick's
// software adaptation where OpenGL is a software renderer (as under Xvfb, where the benchmarks
// run); a bare program does so only when told, and would otherwise be measured drawing through
// software OpenGL, which costs it far more memory and time than Velnor spends.
export const BARE_PROGRAM_ENV = Object.freeze({ QT_QUICK_BACKEND: 'software' })
