// What the real-capture window tests run in the page: capture, recognition of segments and of a
// spoken answer, and its delivery analysis, with the settings and service addresses the test
// points at its fakes.
export { captureMicrophone } from '../../voice/capture/microphone';
export { transcribeSegment } from '../../voice/capture/transcribeSegment';
export { recordSpokenAnswer } from '../../voice/delivery/recorder';
export { analyseDelivery } from '../../voice/delivery/analysis';
export { TRANSCRIPTION_ENDPOINTS } from '../../voice/transcription/endpoints';
export { useAppSettings, DEFAULT_APP_SETTINGS } from '../../document/settings';
