// What the real-capture window tests run in the page: the capture and recognition of one
// segment, with the settings and service addresses the test points at its fakes.
export { captureMicrophone } from '../../voice/capture/microphone';
export { transcribeSegment } from '../../voice/capture/transcribeSegment';
export { TRANSCRIPTION_ENDPOINTS } from '../../voice/transcription/endpoints';
export { useAppSettings, DEFAULT_APP_SETTINGS } from '../../document/settings';
