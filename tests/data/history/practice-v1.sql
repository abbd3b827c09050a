-- A practice history as the first version of its schema left it: one
-- singer, one session, one take with three graded notes (one ungraded).
-- The tests build a database file from it and open it with the program.
CREATE TABLE singers ( id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, created_ms INTEGER NOT NULL);
CREATE TABLE sessions ( id INTEGER PRIMARY KEY, singer_id INTEGER NOT NULL REFERENCES singers(id), start_ms INTEGER NOT NULL, utc_offset_s INTEGER NOT NULL, end_ms INTEGER);
CREATE TABLE takes ( id INTEGER PRIMARY KEY, uuid TEXT NOT NULL UNIQUE, singer_id INTEGER NOT NULL REFERENCES singers(id), session_id INTEGER REFERENCES sessions(id) ON DELETE SET NULL, start_ms INTEGER NOT NULL, utc_offset_s INTEGER NOT NULL, audio_path TEXT, sample_rate INTEGER, frames INTEGER, temperament TEXT NOT NULL, temperament_cents TEXT, base_hz REAL NOT NULL, exercise TEXT NOT NULL, mode TEXT NOT NULL, complete INTEGER NOT NULL DEFAULT 0, end_reason INTEGER NOT NULL DEFAULT 0, stop_error INTEGER NOT NULL DEFAULT 0, stop_detail TEXT NOT NULL DEFAULT '', dropped_samples INTEGER NOT NULL DEFAULT 0);
CREATE INDEX takes_by_singer ON takes(singer_id, start_ms);
CREATE TABLE graded_notes ( id INTEGER PRIMARY KEY, take_id INTEGER NOT NULL REFERENCES takes(id) ON DELETE CASCADE, run_start TEXT NOT NULL, mode TEXT NOT NULL, step INTEGER NOT NULL, start_note INTEGER NOT NULL, repetition INTEGER NOT NULL, note_index INTEGER NOT NULL, target_note INTEGER NOT NULL, target_hz REAL NOT NULL, mean_cents REAL, spread_cents REAL, within_green REAL, settle_ms REAL, coverage REAL NOT NULL, passed INTEGER);
CREATE INDEX graded_notes_by_take ON graded_notes(take_id);
INSERT INTO singers VALUES (1, '愛子', 1741948205000);
INSERT INTO sessions VALUES (1, 1, 1741948205000, 32400, 1741949105000);
INSERT INTO takes VALUES (1, '6a1f0c3e-2b7d-4e59-9c41-0d8e5f7a9b12', 1, 1, 1741948205000, 32400, 'takes/2025/03/14/6a1f0c3e-2b7d-4e59-9c41-0d8e5f7a9b12.flac', 44100, 1323000, '平均律', NULL, 440.0, 'メモリー 1', 'together', 1, 0, 0, '', 0);
INSERT INTO graded_notes VALUES (1, 1, '2025-03-14T19:30:05+09:00', 'together', 1, 48, 0, 0, 48, 130.813, -3.42, 4.1, 0.812, 240.0, 0.95, 1);
INSERT INTO graded_notes VALUES (2, 1, '2025-03-14T19:30:05+09:00', 'together', 1, 48, 0, 1, 50, 146.832, 12.5, 6.0, 0.3, NULL, 0.9, 0);
INSERT INTO graded_notes VALUES (3, 1, '2025-03-14T19:30:05+09:00', 'together', 1, 48, 0, 2, 52, 164.814, NULL, NULL, NULL, NULL, 0.0, NULL);
PRAGMA user_version = 1;
