-- Deleting a one-to-one conversation clears its history for the member who
-- deletes it: when a newer message brings it back, or he opens it again, he
-- sees only what was written after his delete. The other member keeps every
-- message. The horizon only moves forward, on the table path too.
ALTER TABLE public.chat_conversation_participants ADD COLUMN cleared_at timestamptz;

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
    IF NEW.cleared_at IS DISTINCT FROM OLD.cleared_at
       AND (NEW.cleared_at IS NULL OR NEW.cleared_at > now() OR NEW.cleared_at < OLD.cleared_at) THEN
        RAISE EXCEPTION 'a cleared history stays cleared' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;

-- A member reads the messages of his conversations written after his own
-- clearing (the conversation list's last message and the realtime stream
-- follow the same rule).
DROP POLICY chat_messages_select ON public.chat_messages;
CREATE POLICY chat_messages_select ON public.chat_messages FOR SELECT TO authenticated
    USING (conversation_id IN (SELECT auth.my_conversation_ids())
           AND NOT EXISTS (SELECT 1 FROM public.chat_conversation_participants p
                           WHERE p.conversation_id = chat_messages.conversation_id AND p.user_id = auth.uid()
                             AND p.cleared_at IS NOT NULL AND chat_messages.created_at <= p.cleared_at));
