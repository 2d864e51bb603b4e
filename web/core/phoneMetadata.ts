import type { MetadataJson } from 'libphonenumber-js/core'
import metadata from 'libphonenumber-js/metadata.max.json'

// Every region's numbering plan with every number type, so validity is judged as strictly as the
// library can. A module of its own: the build ships it as a chunk the page fetches beside app.js
// (see vite.config.ts), and the phone helpers pass it to the library's functions explicitly.
export const PHONE_METADATA: MetadataJson = metadata
