// The program's version; a build setting.
export const APP_VERSION = __VELNOR_VERSION__

// Where the notes service is when the user has entered no address; a build setting.
export const DEFAULT_SERVER_URL = __VELNOR_DEFAULT_SERVER_URL__

// The desktop client's identity towards the notes service.
export const DEVICE = Object.freeze({ name: 'Desktop', type: 'desktop' })
