-- The search-service database: one SQLite file ("services.db") in DATEN/
-- (the standard database shipped with orvanta) and in DATEN/CUSTOM/ (the
-- user database that vendrel edits). Both programs read this layout; neither
-- creates it at run time: the build makes both files from this script.
--
-- Booleans are INTEGER 0/1; dates are ISO-8601 text ("2004-05-06T07:08:09")
-- or NULL. String sizes in the comments are those the editors offer; they are
-- not enforced, so that no value is ever cut.

PRAGMA user_version = 1;

-- dba: the services.
CREATE TABLE dba (
    Nr                 INTEGER PRIMARY KEY AUTOINCREMENT, -- never reused: files refer to it
    Name               TEXT    NOT NULL DEFAULT '',       -- 40
    URL                TEXT    NOT NULL DEFAULT '',       -- 100, start page
    ManuellURL         TEXT    NOT NULL DEFAULT '',       -- 100, page with the submission form
    Action             TEXT    NOT NULL DEFAULT '',       -- 150, address the form is sent to
    Land               TEXT    NOT NULL DEFAULT '',       -- 2, country code ("UK" for the United Kingdom)
    Kategorie          TEXT    NOT NULL DEFAULT '',       -- 1, "S" search engine, "V" directory, "A" other
    Methode            TEXT    NOT NULL DEFAULT '',       -- 1, "G" GET or "P" POST
    Parameter1         TEXT    NOT NULL DEFAULT '',       -- 255, fixed parameters name=value&name=value
    GeprueftAm         TEXT,                              -- last verified
    IntFirmen          INTEGER NOT NULL DEFAULT 0 CHECK (IntFirmen IN (0, 1)),
    Status             INTEGER NOT NULL DEFAULT 0,        -- 0 usable, 1..5 deactivated
    NurManuell         INTEGER NOT NULL DEFAULT 0 CHECK (NurManuell IN (0, 1)),
    Bewertung          INTEGER,                           -- 0..4 stars, NULL not rated
    AufnahmeMin        INTEGER,                           -- days until listed
    AufnahmeMax        INTEGER,
    KostetGeld         INTEGER NOT NULL DEFAULT 0 CHECK (KostetGeld IN (0, 1)),
    AkzeptiertTypen    INTEGER,
    AkzTypenSonstiges  TEXT    NOT NULL DEFAULT '',       -- 100
    AkzeptiertLaender  TEXT    NOT NULL DEFAULT '',       -- 20
    Ausgewaehlt        INTEGER NOT NULL DEFAULT 0 CHECK (Ausgewaehlt IN (0, 1)),
    ZuletztRegistriert TEXT,                              -- last submission, NULL never
    CodeFuerFlagge     INTEGER,                           -- row of the filter dialog's country list
    Ref                INTEGER NOT NULL DEFAULT 0 CHECK (Ref IN (0, 1)),
    Bemerkung          TEXT    NOT NULL DEFAULT '',       -- 100, German
    BemerkungEN        TEXT    NOT NULL DEFAULT '',       -- 100
    BemerkungFR        TEXT    NOT NULL DEFAULT '',       -- 100
    VStatus            INTEGER,                           -- kept by vendrel
    FormName           TEXT    NOT NULL DEFAULT '',       -- 100
    FormNumber         INTEGER,                           -- from 1
    CRC                INTEGER,                           -- kept by vendrel
    Strafen            INTEGER,                           -- kept by vendrel
    Wartung            TEXT    NOT NULL DEFAULT ''        -- 80
);

-- The orders the service list offers besides the primary key.
CREATE INDEX IdxName ON dba (Name COLLATE NOCASE);
CREATE INDEX IdxBewertung ON dba (Bewertung);
CREATE INDEX IdxKategorie ON dba (Kategorie);
CREATE INDEX IdxLand ON dba (Land);

-- dbc: the category options of a service, one row per program category
-- (1..146) once vendrel has mapped them.
CREATE TABLE dbc (
    KategorieID          INTEGER PRIMARY KEY AUTOINCREMENT,
    EngineID             INTEGER NOT NULL REFERENCES dba (Nr) ON DELETE CASCADE,
    KategorieNRInZembrat INTEGER NOT NULL CHECK (KategorieNRInZembrat BETWEEN 1 AND 146),
    KategorieInEngine    TEXT    NOT NULL DEFAULT ''      -- 90, the service's own value
);
CREATE INDEX dbcEngineID ON dbc (EngineID);

-- dbd: the form fields of a service.
CREATE TABLE dbd (
    FelderID         INTEGER PRIMARY KEY AUTOINCREMENT,
    EngineID         INTEGER NOT NULL REFERENCES dba (Nr) ON DELETE CASCADE,
    FeldNrInZembrat  INTEGER NOT NULL CHECK (FeldNrInZembrat BETWEEN 0 AND 48), -- website-detail field
    FeldNameInEngine TEXT    NOT NULL DEFAULT ''          -- 100, "name;maximum length"
);
CREATE INDEX dbdEngineID ON dbd (EngineID);
