// Generated from docs/openapi.yaml by tools/gen-limits.mjs (npm run gen:api); do not edit.
// The length, range and count keywords of the API's schemas and parameters.

/** By component schema: its properties' limits, a list's element limits under `items`. */
export const schemaLimits = {
  Traffic: {
    hourly: {
      minItems: 24,
      maxItems: 24,
    },
  },
  Bootstrap: {
    cameras: {
      maxItems: 2000,
    },
    people: {
      maxItems: 5000,
    },
  },
  PersonRequest: {
    name: {
      minLength: 2,
      maxLength: 100,
    },
    role: {
      maxLength: 80,
    },
    department: {
      minLength: 1,
      maxLength: 80,
    },
  },
  CameraRequest: {
    name: {
      minLength: 2,
      maxLength: 100,
    },
    zone: {
      minLength: 1,
      maxLength: 80,
    },
    resolution: {
      maxLength: 40,
    },
  },
  MotionPoint: {
    x: {
      minimum: 0,
      maximum: 1,
    },
    y: {
      minimum: 0,
      maximum: 1,
    },
  },
  MotionZone: {
    id: {
      minLength: 1,
      maxLength: 64,
    },
    name: {
      minLength: 1,
      maxLength: 80,
    },
    points: {
      minItems: 3,
      maxItems: 16,
    },
  },
  RecordingSettings: {
    version: {
      minimum: 1,
      maximum: 1,
    },
    sensitivity: {
      minimum: 1,
      maximum: 100,
    },
    minMotionPercent: {
      minimum: 0.1,
      maximum: 100,
    },
    confirmationMs: {
      minimum: 100,
      maximum: 10000,
    },
    preRollSeconds: {
      minimum: 0,
      maximum: 30,
    },
    postRollSeconds: {
      minimum: 1,
      maximum: 300,
    },
    objectConfidence: {
      minimum: 0.1,
      maximum: 1,
    },
    zones: {
      maxItems: 8,
    },
  },
  MotionSample: {
    confidence: {
      minimum: 0,
      maximum: 1,
    },
    motionPercent: {
      minimum: 0,
      maximum: 100,
    },
    durationMs: {
      minimum: 0,
      maximum: 3600000,
    },
  },
  ScenarioTrigger: {
    eventTypes: {
      minItems: 1,
      maxItems: 8,
    },
    withinSeconds: {
      minimum: 1,
      maximum: 3600,
    },
  },
  ScenarioSchedule: {
    days: {
      maxItems: 7,
      items: {
        minimum: 0,
        maximum: 6,
      },
    },
    timezone: {
      minLength: 1,
      maxLength: 80,
    },
  },
  ScenarioConditions: {
    minConfidence: {
      minimum: 0,
      maximum: 1,
    },
    minDurationSeconds: {
      minimum: 0,
      maximum: 3600,
    },
    plateNumbers: {
      maxItems: 50,
      items: {
        minLength: 1,
        maxLength: 20,
      },
    },
  },
  ScenarioAction: {
    id: {
      minLength: 1,
      maxLength: 80,
    },
  },
  Scenario: {
    id: {
      maxLength: 80,
    },
    revision: {
      minimum: 0,
      maximum: 1000000,
    },
    name: {
      minLength: 2,
      maxLength: 100,
    },
    description: {
      maxLength: 600,
    },
    zone: {
      maxLength: 80,
    },
    objectId: {
      maxLength: 80,
    },
    actions: {
      minItems: 1,
      maxItems: 8,
    },
    cooldownSeconds: {
      minimum: 0,
      maximum: 86400,
    },
  },
  ScenarioEvent: {
    id: {
      minLength: 1,
      maxLength: 80,
    },
    zone: {
      maxLength: 80,
    },
    objectId: {
      maxLength: 80,
    },
    trackId: {
      maxLength: 80,
    },
    occurredAt: {
      "x-minimumYear": 2000,
      "x-maximumYear": 2100,
    },
    confidence: {
      minimum: 0,
      maximum: 1,
    },
    durationSeconds: {
      minimum: 0,
      maximum: 3600,
    },
    plate: {
      maxLength: 40,
    },
  },
  ScenarioList: {
    archivedScenarios: {
      maxItems: 100,
    },
    runs: {
      maxItems: 200,
    },
    scenarios: {
      maxItems: 100,
    },
  },
  ScenarioSimulationRequest: {
    events: {
      minItems: 1,
      maxItems: 64,
    },
  },
} as const;

/** By component parameter: the limits of its value. */
export const parameterLimits = {
  CatalogQ: {
    maxLength: 512,
  },
  CatalogBrand: {
    maxLength: 200,
  },
  CatalogDeviceType: {
    maxLength: 100,
  },
  CatalogCodec: {
    maxLength: 40,
  },
  CatalogOffset: {
    minimum: 0,
    maximum: 1000000,
    default: 0,
  },
  CatalogLimit: {
    minimum: 1,
    maximum: 100,
    default: 50,
  },
} as const;
