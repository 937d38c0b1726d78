-- Maintenances keep a version as buildings, customers, contracts, issues and
-- notes do: every change moves updated_at on, and a whole record saved from
-- a copy (a finished maintenance corrected afterwards) carries the version it
-- was read at and is refused when the maintenance has changed since.
CREATE TRIGGER maintenances_version BEFORE UPDATE ON public.maintenances
    FOR EACH ROW EXECUTE FUNCTION internal.move_version_on();

SELECT internal.mend_function('logic.require_version(text, text, timestamptz)',
                              'IF p_table NOT IN (''buildings'', ''profiles'', ''contracts'', ''issues'', ''technician_notes'') THEN',
                              'IF p_table NOT IN (''buildings'', ''profiles'', ''contracts'', ''issues'', ''technician_notes'', ''maintenances'') THEN');
