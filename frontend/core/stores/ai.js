// The assistant's two stores, and the one reset of both whenever the session is cleared:
// the agent first, then the chat.
import { onSessionCleared } from '../sessionEvents.js'
import { resetAgent, useAgent } from './agent.js'
import { resetAiChat, useAiChat } from './aiChat.js'

onSessionCleared(() => {
  resetAgent()
  resetAiChat()
})

export { resetAgent, resetAiChat, useAgent, useAiChat }
