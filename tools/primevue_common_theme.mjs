// A Vite plugin: the style sheets PrimeVue makes from the theme's preset for every page (its
// primitive, semantic and global variables and its global style) are made at build time and
// written into index.html, where PrimeVue's own start would make them at every start: turning the
// preset into CSS takes longer than a frame. The front end has PrimeVue take them as made
// (`installPrimeVue`), and PrimeVue still makes each component's own sheets as it shows one.
import BaseStyle from '@primevue/core/base/style'
import { Theme, css } from '@primeuix/styled'
import { minifyCSS } from '@primeuix/utils/object'

/** The common sheets as PrimeVue makes them at start, by style id, for the theme `theme`. */
export function commonThemeSheets(theme) {
  Theme.setTheme(theme)
  const { primitive, semantic, global, style } = BaseStyle.getCommonTheme()
  // As BaseStyle.load writes them: the sheet's text resolved, then minified.
  const sheet = (text) => minifyCSS(css`${text}`)
  return {
    'primitive-variables': sheet(primitive?.css),
    'semantic-variables': sheet(semantic?.css),
    'global-variables': sheet(global?.css),
    // As BaseStyle.loadStyle writes it: the base style followed by the preset's own.
    'global-style': minifyCSS(Theme.transformCSS('global-style', `${css`${BaseStyle.style}`}${css`${style}`}`)),
  }
}

export function primevueCommonTheme({ html = 'index.html', theme }) {
  return {
    name: 'velnor-primevue-common-theme',
    transformIndexHtml: {
      order: 'post',
      handler(_html, { filename }) {
        if (!filename.replace(/\\/g, '/').endsWith(`/${html}`)) return undefined
        return Object.entries(commonThemeSheets(theme)).map(([id, text]) => ({
          tag: 'style',
          attrs: { type: 'text/css', 'data-primevue-style-id': id },
          children: text,
          injectTo: 'head',
        }))
      },
    },
  }
}
