-- Maintenances keep a version as buildings, customers, contracts, issues and
-- notes do: every change moves updated_at on, and a whole record saved from
-- a copy (a finished maintenance corrected afterwards) carries the version it
-- was read at and is refused when the maintenance has changed since.
-- A change that leaves updated_at as it was takes the transaction's time, so
-- the completion's own step still knows the maintenance completed in this
-- very transaction by updated_at = now().
CREATE FUNCTION internal.move_maintenance_version_on() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.updated_at IS NOT DISTINCT FROM OLD.updated_at AND OLD.updated_at IS DISTINCT FROM now() THEN
        NEW.updated_at := now();
    END IF;
    RETURN NEW;
END $$;

CREATE TRIGGER maintenances_version BEFORE UPDATE ON public.maintenances
    FOR EACH ROW EXECUTE FUNCTION internal.move_maintenance_version_on();

SELECT internal.mend_function('logic.require_version(text, text, timestamptz)',
                              'IF p_table NOT IN (''buildings'', ''profiles'', ''contracts'', ''issues'', ''technician_notes'') THEN',
                              'IF p_table NOT IN (''buildings'', ''profiles'', ''contracts'', ''issues'', ''technician_notes'', ''maintenances'') THEN');
