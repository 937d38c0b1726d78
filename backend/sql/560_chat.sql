-- Chat between the firm's staff: one access policy for the table interface
-- and for chat-operations, whose statements run as the caller. Building
-- managers take no part in chats.

-- Messages carry the id their sender's program gave them, so a send retried
-- after a lost reply stores nothing twice.
ALTER TABLE public.chat_messages ADD COLUMN client_message_id uuid;
CREATE UNIQUE INDEX chat_messages_sender_client_id_key
    ON public.chat_messages (sender_id, client_message_id) WHERE client_message_id IS NOT NULL;
ALTER TABLE public.chat_messages ADD CONSTRAINT chat_messages_message_type_check
    CHECK (message_type IN ('text', 'image', 'video', 'file', 'audio'));
ALTER TABLE public.chat_conversation_participants ADD CONSTRAINT chat_conversation_participants_role_check
    CHECK (role IN ('admin', 'member'));

-- Who is online and typing, keyed by the signed-in user; written by the
-- user's own reports only.
CREATE TABLE public.chat_presence (
    user_id uuid PRIMARY KEY,
    is_online boolean NOT NULL DEFAULT true,
    last_seen_at timestamptz NOT NULL DEFAULT now(),
    typing_in_conversation_id uuid,
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT chat_presence_user_id_fkey FOREIGN KEY (user_id) REFERENCES public.profiles (id) ON DELETE CASCADE,
    CONSTRAINT chat_presence_typing_in_conversation_id_fkey FOREIGN KEY (typing_in_conversation_id)
        REFERENCES public.chat_conversations (id) ON DELETE SET NULL
);
ALTER TABLE public.chat_presence ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE ON public.chat_presence TO authenticated, service_role;

CREATE OR REPLACE FUNCTION auth.is_chat_user(p_user uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT EXISTS (SELECT 1 FROM public.profiles p
                   WHERE p.id = p_user AND p.role IN ('manager', 'technician') AND p.is_active)
$$;
REVOKE ALL ON FUNCTION auth.is_chat_user(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.is_chat_user(uuid) TO authenticated, service_role;

CREATE OR REPLACE FUNCTION auth.my_created_conversation_ids() RETURNS SETOF uuid
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT id FROM public.chat_conversations WHERE created_by = auth.uid()
$$;
REVOKE ALL ON FUNCTION auth.my_created_conversation_ids() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.my_created_conversation_ids() TO authenticated, service_role;

-- conversations ---------------------------------------------------------------
-- Seen by their members only (a creator who left a group no longer sees it);
-- created by staff; only their creator removes them. Nothing else changes a
-- conversation row but the message trigger below.
DROP POLICY chat_conversations_select ON public.chat_conversations;
CREATE POLICY chat_conversations_select ON public.chat_conversations FOR SELECT TO authenticated
    USING (id IN (SELECT auth.my_conversation_ids()));
DROP POLICY chat_conversations_update ON public.chat_conversations;
DROP POLICY chat_conversations_insert ON public.chat_conversations;
CREATE POLICY chat_conversations_insert ON public.chat_conversations FOR INSERT TO authenticated
    WITH CHECK (auth.is_staff() AND created_by = auth.uid() AND last_message_id IS NULL);

-- participants ----------------------------------------------------------------
-- The creator adds active staff; each member changes only his own read mark
-- and mute.
DROP POLICY chat_participants_insert ON public.chat_conversation_participants;
CREATE POLICY chat_participants_insert ON public.chat_conversation_participants FOR INSERT TO authenticated
    WITH CHECK (auth.is_staff()
                AND conversation_id IN (SELECT auth.my_created_conversation_ids())
                AND auth.is_chat_user(user_id)
                AND unread_count = 0 AND last_read_at IS NULL);
DROP POLICY chat_participants_delete ON public.chat_conversation_participants;
CREATE POLICY chat_participants_delete ON public.chat_conversation_participants FOR DELETE TO authenticated
    USING (user_id = auth.uid() OR conversation_id IN (SELECT auth.my_created_conversation_ids()));

CREATE OR REPLACE FUNCTION internal.guard_chat_participant_update() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF current_user NOT IN ('anon', 'authenticated') THEN
        RETURN NEW;
    END IF;
    IF NEW.conversation_id IS DISTINCT FROM OLD.conversation_id OR NEW.user_id IS DISTINCT FROM OLD.user_id
            OR NEW.role IS DISTINCT FROM OLD.role OR NEW.joined_at IS DISTINCT FROM OLD.joined_at THEN
        RAISE EXCEPTION 'a member changes only his read mark and mute' USING ERRCODE = '42501';
    END IF;
    IF NEW.unread_count IS DISTINCT FROM OLD.unread_count AND NEW.unread_count <> 0 THEN
        RAISE EXCEPTION 'the unread count is only cleared' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER guard_chat_participant_update BEFORE UPDATE ON public.chat_conversation_participants
    FOR EACH ROW EXECUTE FUNCTION internal.guard_chat_participant_update();

-- messages ----------------------------------------------------------------------
-- Written once by their sender; times are the server's.
DROP POLICY chat_messages_update ON public.chat_messages;
DROP POLICY chat_messages_delete ON public.chat_messages;

CREATE OR REPLACE FUNCTION internal.guard_chat_message_insert() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF current_user IN ('anon', 'authenticated') THEN
        NEW.created_at := now();
        NEW.updated_at := now();
        NEW.deleted_at := NULL;
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER guard_chat_message_insert BEFORE INSERT ON public.chat_messages
    FOR EACH ROW EXECUTE FUNCTION internal.guard_chat_message_insert();

-- A new message becomes its conversation's last one and counts as unread for
-- every other member.
CREATE OR REPLACE FUNCTION internal.chat_message_posted() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    UPDATE public.chat_conversations
       SET last_message_id = NEW.id, last_message_at = NEW.created_at, updated_at = now()
     WHERE id = NEW.conversation_id;
    UPDATE public.chat_conversation_participants
       SET unread_count = unread_count + 1
     WHERE conversation_id = NEW.conversation_id AND user_id IS DISTINCT FROM NEW.sender_id;
    RETURN NULL;
END
$$;
CREATE TRIGGER chat_message_posted AFTER INSERT ON public.chat_messages
    FOR EACH ROW EXECUTE FUNCTION internal.chat_message_posted();

-- presence ----------------------------------------------------------------------
CREATE POLICY chat_presence_select ON public.chat_presence FOR SELECT TO authenticated USING (auth.is_staff());
CREATE POLICY chat_presence_insert ON public.chat_presence FOR INSERT TO authenticated
    WITH CHECK (auth.is_staff() AND user_id = auth.uid()
                AND (typing_in_conversation_id IS NULL
                     OR typing_in_conversation_id IN (SELECT auth.my_conversation_ids())));
CREATE POLICY chat_presence_update ON public.chat_presence FOR UPDATE TO authenticated
    USING (user_id = auth.uid())
    WITH CHECK (auth.is_staff() AND user_id = auth.uid()
                AND (typing_in_conversation_id IS NULL
                     OR typing_in_conversation_id IN (SELECT auth.my_conversation_ids())));
