// Names for the API's records, taken from the types generated from docs/openapi.yaml.
import type { components } from './schema';

type Schemas = components['schemas'];

export type Bootstrap = Schemas['Bootstrap'];
export type Site = Schemas['Site'];
export type Camera = Schemas['Camera'];
export type Person = Schemas['Person'];
export type Event = Schemas['Event'];
export type Capability = Schemas['Capability'];
export type Traffic = Schemas['Traffic'];
export type Attendance = Schemas['Attendance'];
export type AttendanceRow = Schemas['AttendanceRow'];
export type ReviewRequest = Schemas['ReviewRequest'];
export type ReviewAnswer = Schemas['ReviewAnswer'];
export type PersonRequest = Schemas['PersonRequest'];
export type CameraRequest = Schemas['CameraRequest'];
export type AuditEntry = Schemas['AuditEntry'];
export type AuditList = Schemas['AuditList'];
export type CatalogAnswer = Schemas['CatalogAnswer'];
export type CameraReference = Schemas['CameraReference'];
export type FacetEntry = Schemas['FacetEntry'];
