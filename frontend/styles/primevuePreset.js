import { Theme } from '@primeuix/styled'
import { definePreset } from '@primeuix/themes'
import Aura from '@primeuix/themes/aura'
import { markRaw } from 'vue'

// The PrimeVue components the pages show, and those they show inside them (a confirmation is a
// dialog with buttons, a button may carry a badge). PrimeVue turns every token of its preset into
// CSS variables at each start, and Aura holds tokens for some ninety components: only these keep
// theirs.
export const SHOWN_COMPONENTS = Object.freeze(['badge', 'button', 'colorpicker', 'confirmdialog', 'dialog', 'progressspinner', 'ripple'])

const auraForShownComponents = {
  ...Aura,
  components: Object.fromEntries(SHOWN_COMPONENTS.map((name) => [name, Aura.components[name]])),
}

// Aura with the program's orange as the primary colour and its own neutral surfaces.
export const VelnorPreset = definePreset(auraForShownComponents, {
  semantic: {
    primary: {
      50: '#FFF3ED',
      100: '#FFE4D6',
      200: '#FFC5A8',
      300: '#FFA070',
      400: '#FF7537',
      500: '#F15A24',
      600: '#D84315',
      700: '#B53210',
      800: '#912A12',
      900: '#782412',
      950: '#420F06',
    },
    colorScheme: {
      light: {
        surface: {
          0: '#ffffff',
          50: '#fafafa',
          100: '#f5f5f5',
          200: '#eeeeee',
          300: '#e0e0e0',
          400: '#bdbdbd',
          500: '#9e9e9e',
          600: '#757575',
          700: '#616161',
          800: '#424242',
          900: '#212121',
          950: '#121212',
        },
      },
      dark: {
        surface: {
          0: '#1e1e1e',
          50: '#252525',
          100: '#2d2d2d',
          200: '#353535',
          300: '#404040',
          400: '#5a5a5a',
          500: '#7a7a7a',
          600: '#999999',
          700: '#b0b0b0',
          800: '#cccccc',
          900: '#e0e0e0',
          950: '#f0f0f0',
        },
      },
    },
  },
})

export const primeVueOptions = {
  // PrimeVue keeps its options reactive and watches them deeply: left reactive, every token of the
  // preset is wrapped and walked at every start. The theme is never changed in place, so it stays
  // a plain object.
  theme: markRaw({
    preset: VelnorPreset,
    options: { darkModeSelector: '.dark' },
  }),
}

// The style sheets PrimeVue makes from the preset for every page, which the build writes into
// index.html (tools/primevue_common_theme.mjs).
export const COMMON_THEME_SHEETS = Object.freeze(['primitive-variables', 'semantic-variables', 'global-variables', 'global-style'])

/**
 * Installs PrimeVue on `app` with the program's theme. When the page holds the common sheets the
 * build made for that theme, PrimeVue is installed with none and then given it with the sheets
 * counted as made: installed with it, PrimeVue would make them again.
 */
export function installPrimeVue(app, PrimeVue, options = primeVueOptions, doc = document) {
  const built = COMMON_THEME_SHEETS.every((id) => doc.head.querySelector(`style[data-primevue-style-id="${id}"]`))
  if (!built) return app.use(PrimeVue, options)
  app.use(PrimeVue, { ...options, theme: 'none' })
  // PrimeVue hears the new theme and takes it into its options; setting it clears what counts as
  // loaded, so the mark comes after, before PrimeVue next looks.
  Theme.setTheme(options.theme)
  Theme.setLoadedStyleName('common')
  return app
}
