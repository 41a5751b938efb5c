// The server's default recording settings, the starting point of the
// recording tests' fixtures.

import type { Settings } from './recording';

export const kDefaultSettings: Settings = {
  version: 1,
  mode: 'off',
  sensitivity: 60,
  minMotionPercent: 1.5,
  confirmationMs: 700,
  preRollSeconds: 5,
  postRollSeconds: 15,
  vegetationSuppression: true,
  objectsOverride: true,
  objectConfidence: 0.65,
  zones: [],
};
