import { defineConfig, mergeConfig } from 'vitest/config'
import viteConfig from './vite.config.js'

export default mergeConfig(
  viteConfig,
  defineConfig({
    root: '.',
    test: {
      include: ['tests/web/**/*.test.js'],
      environment: 'happy-dom',
    },
  }),
)
