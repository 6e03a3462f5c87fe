import { defineConfig, mergeConfig } from 'vitest/config'
import viteConfig from './vite.config.js'

export default mergeConfig(
  viteConfig,
  defineConfig({
    root: '.',
    test: {
      include: ['tests/web/**/*.test.js'],
      environment: 'happy-dom',
      // CTest runs this beside the browser and desktop suites: a loaded machine must not turn a
      // slow happy-dom set-up into a failure.
      testTimeout: 20000,
    },
  }),
)
