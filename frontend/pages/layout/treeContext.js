// What the notes tree hands its rows: drag and drop, the notebook actions and opening notes.
import { inject } from 'vue'

export const TREE = Symbol('notes tree')
export const ROOT_TARGET = Symbol('root')

// A note's drag carries this type beside its id as text, so that the editor can swallow a missed
// drop instead of typing the id into the open note.
export const NOTE_DRAG_TYPE = 'application/x-velnor-note'

export const useTree = () => inject(TREE)
