-- Per-company switches of the optional modules; a module without a row takes its default.
CREATE TABLE company_modules (
  key TEXT NOT NULL PRIMARY KEY,
  enabled INTEGER NOT NULL CHECK (enabled IN (0, 1))
);
