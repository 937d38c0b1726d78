-- Contracts, issues and notes keep a version as buildings and customers do:
-- every change moves updated_at on, and a save made from a copy (the
-- contract's dates, an approved issue's costs, the note editor) carries the
-- version it was read at and is refused when the record has changed since.
CREATE TRIGGER contracts_version BEFORE UPDATE ON public.contracts
    FOR EACH ROW EXECUTE FUNCTION internal.move_version_on();
CREATE TRIGGER issues_version BEFORE UPDATE ON public.issues
    FOR EACH ROW EXECUTE FUNCTION internal.move_version_on();
CREATE TRIGGER technician_notes_version BEFORE UPDATE ON public.technician_notes
    FOR EACH ROW EXECUTE FUNCTION internal.move_version_on();

SELECT internal.mend_function('logic.require_version(text, text, timestamptz)',
                              'IF p_table NOT IN (''buildings'', ''profiles'') THEN',
                              'IF p_table NOT IN (''buildings'', ''profiles'', ''contracts'', ''issues'', ''technician_notes'') THEN');
