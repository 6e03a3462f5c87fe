// State and actions of the Spelling section: whether the engine marks misspelt words, and in
// which of the languages there are dictionaries for. The host keeps the setting.
import { reactive } from 'vue'
import { invoke } from '../../core/nativeBridge.js'
import { hostText } from './generalState.js'
import { errorLine, successLine } from './messageLine.js'

/** "English (United States)" for "en-US"; the name itself where the engine knows no other. */
export function languageLabel(language) {
  try {
    return new Intl.DisplayNames(['en'], { type: 'language', languageDisplay: 'standard' }).of(language) ?? language
  } catch {
    return language
  }
}

const texts = (value) => (Array.isArray(value) ? value.filter((item) => typeof item === 'string') : [])

export function createSpellingState() {
  const spelling = reactive({ loaded: false, enabled: false, languages: [], available: [], message: null })

  async function load() {
    try {
      const answer = await invoke('get_spelling')
      spelling.enabled = answer?.enabled === true
      spelling.languages = texts(answer?.languages)
      spelling.available = texts(answer?.available)
    } catch {
      // A host that cannot say shows the section as without dictionaries.
      spelling.available = []
    }
    spelling.loaded = true
  }

  async function apply(enabled, languages, success) {
    const before = { enabled: spelling.enabled, languages: spelling.languages }
    spelling.enabled = enabled
    spelling.languages = languages
    spelling.message = null
    try {
      await invoke('set_spelling', { enabled, languages })
      spelling.message = successLine(success)
    } catch (error) {
      Object.assign(spelling, before)
      spelling.message = errorLine(`Failed to update: ${hostText(error)}`)
    }
  }

  function changeEnabled(enabled) {
    return apply(enabled, spelling.languages, enabled ? 'Spelling is checked as you type' : 'Spelling is not checked')
  }

  function changeLanguage(language, checked) {
    const languages = checked
      ? spelling.available.filter((item) => item === language || spelling.languages.includes(item))
      : spelling.languages.filter((item) => item !== language)
    return apply(true, languages, `Spelling is checked in ${languages.map(languageLabel).join(', ')}`)
  }

  return { state: spelling, load, changeEnabled, changeLanguage }
}
