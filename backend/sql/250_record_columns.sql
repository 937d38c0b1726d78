-- Columns the program's records read and write that the tables lacked or
-- held in a form the records cannot read.

-- An agenda note's length and its reminder settings (a map).
ALTER TABLE public.technician_notes
    ADD COLUMN duration_minutes integer,
    ADD COLUMN notification_settings jsonb;

-- The program never writes an issue's urgency flag: it writes an urgent issue
-- with severity "high", and reads an issue without the flag as urgent when
-- its severity is "high" or "critical". A default of false hid that, so every
-- urgent issue the program stored read back as not urgent. A stored false is
-- cleared as well (the program wrote none); a true stays.
ALTER TABLE public.issues
    ALTER COLUMN is_urgent DROP NOT NULL,
    ALTER COLUMN is_urgent DROP DEFAULT;
UPDATE public.issues SET is_urgent = NULL WHERE is_urgent IS false;
