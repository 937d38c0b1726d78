-- A chat message's file is an address of this backend's own storage: the
-- chat files bucket, inside the message's conversation, on an origin the
-- server answers on (recorded at each start). Other schemes, other hosts
-- and other folders are refused on chat-operations sendMessage and on the
-- table alike, so no member can make the others' programs fetch anything else.
CREATE TABLE IF NOT EXISTS internal.storage_origins (
    origin text PRIMARY KEY,
    recorded_at timestamptz NOT NULL DEFAULT now()
);

CREATE OR REPLACE FUNCTION auth.is_own_chat_file(p_address text, p_conversation uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT p_address ~ ('^https?://[^/?#@\\\s]+/storage/v1/object/(sign/|authenticated/|public/)?chat-files/'
                        || p_conversation::text || '/[^?#\s]+(\?[^#\s]*)?$')
       AND p_address !~ '/\.\.?(/|\?|$)' AND p_address !~ '%2[eEfF]'
       AND EXISTS (SELECT 1 FROM internal.storage_origins o
                   WHERE lower(o.origin) = lower(substring(p_address FROM '^(https?://[^/?#]+)')))
$$;
REVOKE ALL ON FUNCTION auth.is_own_chat_file(text, uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.is_own_chat_file(text, uuid) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION internal.guard_chat_file_address() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF current_user NOT IN ('anon', 'authenticated') THEN
        RETURN NEW;
    END IF;
    IF (NEW.file_url IS NOT NULL AND NOT auth.is_own_chat_file(NEW.file_url, NEW.conversation_id))
       OR (NEW.thumbnail_url IS NOT NULL AND NOT auth.is_own_chat_file(NEW.thumbnail_url, NEW.conversation_id)) THEN
        RAISE EXCEPTION 'Dosya adresi bu sohbetin dosyalarından biri değil' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS chat_messages_guard_file_address ON public.chat_messages;
CREATE TRIGGER chat_messages_guard_file_address BEFORE INSERT OR UPDATE ON public.chat_messages
    FOR EACH ROW EXECUTE FUNCTION internal.guard_chat_file_address();
