// The chat mode of the assistant: one shared chat state, and per caller the reply text under
// way. A question feeds only the view it was asked in: a new chat, another conversation, the
// deletion of the open one and a reset abort it, and it writes nothing more.
import { reactive, ref } from 'vue'
import { parseDataLine, readSseLines } from '../ai/sseLines.js'
import { paths } from '../endpoints.js'
import { isRecord, itemsOf } from '../helpers.js'
import { errorText } from '../httpError.js'
import { getAiStream, getApi, getAuthHeaders } from '../registries.js'
import { sessionGeneration } from '../sessionEvents.js'

const initialChatState = () => ({
  messages: [],
  conversations: [],
  currentConversationId: null,
  status: null,
  isStreaming: false,
  error: null,
})

const state = reactive(initialChatState())

// The question under way: {controller, streamingContent}, or null.
let question = null
// Moves on whenever the conversation on view is replaced, and with every reset; an answer that
// arrives after it moved belongs to a view that is gone. An answer that arrives after a sign-out
// or a change of account finds the session generation moved.
let viewEpoch = 0

function citationsOf(notes) {
  if (!Array.isArray(notes)) return []
  return notes
    .filter((note) => isRecord(note) && typeof note.note_id === 'string')
    .map((note) => ({ note_id: note.note_id, title: typeof note.title === 'string' ? note.title : '' }))
}

function localMessage(role, content, citations = []) {
  const message = {
    id: crypto.randomUUID(),
    conversation_id: state.currentConversationId ?? '',
    role,
    content,
    created_at: new Date().toISOString(),
    input_tokens: 0,
    output_tokens: 0,
  }
  if (citations.length > 0) message.citations = citations
  return message
}

function leaveView() {
  viewEpoch += 1
  if (!question) return
  question.controller.abort()
  question.streamingContent.value = ''
  question = null
  state.isStreaming = false
}

/** Restores the initial chat state; a question under way is aborted. */
export function resetAiChat() {
  leaveView()
  Object.assign(state, initialChatState())
}

/** The chat store for one caller (a chat panel), over the API client of this moment. */
export function useAiChat() {
  const api = getApi()
  const streamingContent = ref('')

  async function fetchStatus() {
    const generation = sessionGeneration()
    try {
      const status = await api.get(paths.aiStatus)
      if (generation === sessionGeneration()) state.status = status
    } catch {
      // The usage line keeps the last status.
    }
  }

  async function loadConversations() {
    const generation = sessionGeneration()
    try {
      const reply = await api.get(paths.aiConversations, { limit: '50' })
      if (generation === sessionGeneration()) state.conversations = itemsOf(reply)
    } catch (error) {
      if (generation === sessionGeneration()) state.error = errorText(error, String(error), { serviceText: false })
    }
  }

  async function loadMessages(id) {
    leaveView()
    const epoch = viewEpoch
    state.currentConversationId = id
    state.messages = []
    try {
      const reply = await api.get(paths.aiConversationMessages(id), { limit: '100' })
      if (epoch === viewEpoch) state.messages = itemsOf(reply)
    } catch (error) {
      if (epoch === viewEpoch) state.error = errorText(error, String(error), { serviceText: false })
    }
  }

  async function deleteConversation(id) {
    await api.del(paths.aiConversation(id))
    state.conversations = state.conversations.filter((conversation) => conversation.id !== id)
    if (state.currentConversationId === id) {
      leaveView()
      state.currentConversationId = null
      state.messages = []
    }
  }

  function startNewChat() {
    leaveView()
    state.currentConversationId = null
    state.messages = []
    state.error = null
  }

  async function sendMessage(text) {
    if (typeof text !== 'string' || text.trim() === '' || state.isStreaming) return
    state.error = null
    state.messages.push(localMessage('user', text))
    state.isStreaming = true
    streamingContent.value = ''
    const mine = { controller: new AbortController(), streamingContent }
    question = mine
    const onView = () => question === mine

    try {
      const response = await getAiStream()({
        path: paths.aiChat,
        method: 'POST',
        headers: { ...getAuthHeaders(), 'Content-Type': 'application/json' },
        body: { message: text, conversation_id: state.currentConversationId },
        signal: mine.controller.signal,
      })
      if (!onView()) return
      if (response.status === 429) {
        const body = await response.json()
        if (onView()) state.error = errorText({ data: body }, 'AI quota exceeded', { ownText: false })
        return
      }
      if (!response.ok) {
        state.error = `AI request failed (${response.status})`
        return
      }
      if (!response.body) {
        state.error = 'no response stream'
        return
      }

      let citations = []
      await readSseLines(response.body, (line) => {
        if (!onView()) return
        const value = parseDataLine(line)
        if (!isRecord(value)) return
        if (value.type === 'conversation' && typeof value.id === 'string') state.currentConversationId = value.id
        else if (value.type === 'chunk' && typeof value.text === 'string') streamingContent.value += value.text
        else if (value.type === 'citations') citations = citationsOf(value.notes)
        else if (value.type === 'error') state.error = typeof value.message === 'string' && value.message ? value.message : null
      })
      if (!onView()) return
      state.messages.push(localMessage('assistant', streamingContent.value, citations))
      streamingContent.value = ''
      void fetchStatus()
      void loadConversations()
    } catch (error) {
      if (onView()) state.error = errorText(error, 'AI request failed', { serviceText: false })
    } finally {
      if (onView()) {
        question = null
        state.isStreaming = false
      }
    }
  }

  return {
    state,
    streamingContent,
    fetchStatus,
    loadConversations,
    loadMessages,
    deleteConversation,
    startNewChat,
    sendMessage,
  }
}
