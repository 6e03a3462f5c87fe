// The notes service's records as they cross the wire (JSON, snake-case fields). Type definitions
// only: the modules that make or read a record import its type into their JSDoc.

/**
 * @typedef {object} Note  One record for notes and notebooks.
 * @property {string} id  the service's id; "temp_" + UUID while only local
 * @property {string} title
 * @property {string} content  HTML as the editor writes it
 * @property {string|null} parent_id
 * @property {'note'|'folder'} type
 * @property {string|null} icon
 * @property {string|null} cover_image
 * @property {boolean} is_pinned
 * @property {boolean} is_archived
 * @property {boolean} is_public
 * @property {string|null} share_token
 * @property {boolean} has_share_password
 * @property {number} sort_order
 * @property {number} version  revision counter; a stale one is refused with 409
 * @property {string|null} user_id
 * @property {boolean} is_default  true for the account's Inbox notebook
 * @property {string} created_at
 * @property {string} updated_at
 * @property {string} [deleted_at]
 */

/** @typedef {{id: string, name: string, color: string|null}} Tag */
/** @typedef {{id: string, filename: string, mime_type: string, size: number}} Attachment */
/** @typedef {{id: string, email: string, display_name: string|null, email_verified_at: string|null}} User */
/** @typedef {{access_token: string, refresh_token?: string, user: User}} AuthResponse */
/**
 * @typedef {{id: string, device_name: string, device_type: string, last_used_at: string,
 *   is_current?: boolean}} Device
 */
/**
 * @typedef {{error: 'device_limit_reached', device_mgmt_token: string, devices: Device[],
 *   max_devices: number}} DeviceLimitError
 */
/** @typedef {{action: 'create'|'update', noteId: string, version?: number}} OfflineMutation */
