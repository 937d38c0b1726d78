-- A customer (his profile) keeps a version as a building does: every change
-- moves updated_at on, and a save made from a copy carries the version it
-- was read at and is refused when the customer has changed since
-- (logic.require_version).
CREATE TRIGGER profiles_version BEFORE UPDATE ON public.profiles
    FOR EACH ROW EXECUTE FUNCTION internal.move_version_on();

SELECT internal.mend_function('logic.require_version(text, text, timestamptz)',
                              'IF p_table NOT IN (''buildings'') THEN',
                              'IF p_table NOT IN (''buildings'', ''profiles'') THEN');
