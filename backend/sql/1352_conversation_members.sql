-- A conversation's members are the conversation's business. A one-to-one
-- conversation has its two members, its creator and the other, from its
-- start; a group's members are added by its creator or by a manager. Whoever
-- joins later reads what was written after he joined: the messages, the
-- files and, through them, the realtime stream and the conversation list.

-- When the caller joined the conversation, none when he is not in it.
CREATE FUNCTION auth.my_chat_joined_at(p_conversation text) RETURNS timestamptz
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT p.joined_at FROM public.chat_conversation_participants p
    WHERE p.conversation_id::text = p_conversation AND p.user_id = auth.uid()
$$;
REVOKE ALL ON FUNCTION auth.my_chat_joined_at(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.my_chat_joined_at(text) TO authenticated, service_role;

-- Whether the conversation is a group (the caller may not read it before he joins).
CREATE FUNCTION auth.is_group_conversation(p_conversation uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
    SELECT EXISTS (SELECT 1 FROM public.chat_conversations c WHERE c.id = p_conversation AND c.type = 'group')
$$;
REVOKE ALL ON FUNCTION auth.is_group_conversation(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.is_group_conversation(uuid) TO authenticated, service_role;

DROP POLICY chat_participants_insert ON public.chat_conversation_participants;
CREATE POLICY chat_participants_insert ON public.chat_conversation_participants FOR INSERT TO authenticated
    WITH CHECK (auth.is_staff() AND auth.is_chat_user(user_id) AND unread_count = 0 AND last_read_at IS NULL
                AND (conversation_id IN (SELECT auth.my_created_conversation_ids())
                     OR (auth.is_manager() AND auth.is_group_conversation(conversation_id))));

-- A member joins now, with nothing read, hidden or cleared; only the
-- creator is a conversation's admin; a one-to-one conversation takes its
-- creator and one other. (Rows added earlier by the same statement count.)
CREATE FUNCTION internal.guard_chat_participant_insert() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    v_conversation public.chat_conversations%ROWTYPE;
    v_members uuid[];
BEGIN
    -- the callers' writes (the firm's own steps and data run without a caller's claims)
    IF coalesce(auth.role(), '') NOT IN ('anon', 'authenticated') THEN
        RETURN NEW;
    END IF;
    NEW.joined_at := now();
    NEW.hidden_at := NULL;
    NEW.cleared_at := NULL;
    SELECT * INTO v_conversation FROM public.chat_conversations c WHERE c.id = NEW.conversation_id;
    IF NEW.role = 'admin' AND NEW.user_id IS DISTINCT FROM v_conversation.created_by THEN
        RAISE EXCEPTION 'Konuşmanın yöneticisi yalnızca onu açan kişidir' USING ERRCODE = '42501';
    END IF;
    IF v_conversation.type = 'one_to_one' THEN
        SELECT coalesce(array_agg(p.user_id), '{}') INTO v_members
        FROM public.chat_conversation_participants p WHERE p.conversation_id = NEW.conversation_id;
        IF cardinality(v_members) >= 2
           OR (cardinality(v_members) = 1 AND NEW.user_id IS DISTINCT FROM v_conversation.created_by
               AND NOT v_conversation.created_by = ANY (v_members)) THEN
            RAISE EXCEPTION 'Birebir konuşmanın yalnızca iki üyesi olur' USING ERRCODE = '42501';
        END IF;
    END IF;
    RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION internal.guard_chat_participant_insert() FROM PUBLIC;
CREATE TRIGGER guard_chat_participant_insert BEFORE INSERT ON public.chat_conversation_participants
    FOR EACH ROW EXECUTE FUNCTION internal.guard_chat_participant_insert();

-- A member reads the messages written since he joined and, in a one-to-one
-- conversation he deleted, after his clearing.
DROP POLICY chat_messages_select ON public.chat_messages;
CREATE POLICY chat_messages_select ON public.chat_messages FOR SELECT TO authenticated
    USING (EXISTS (SELECT 1 FROM public.chat_conversation_participants p
                   WHERE p.conversation_id = chat_messages.conversation_id AND p.user_id = auth.uid()
                     AND chat_messages.created_at >= p.joined_at
                     AND (p.cleared_at IS NULL OR chat_messages.created_at > p.cleared_at)));

-- The same for the conversation's files; his own uploads he reads always.
DROP POLICY chat_files_select ON storage.objects;
CREATE POLICY chat_files_select ON storage.objects FOR SELECT TO authenticated
    USING (bucket_id = 'chat-files' AND storage.in_my_conversation(name)
           AND (owner = auth.uid() OR created_at >= auth.my_chat_joined_at(split_part(name, '/', 1))));

-- A conversation names no address of its own: the program sets no group
-- picture, and an address its members' programs would fetch is not taken.
DROP POLICY chat_conversations_insert ON public.chat_conversations;
CREATE POLICY chat_conversations_insert ON public.chat_conversations FOR INSERT TO authenticated
    WITH CHECK (auth.is_staff() AND created_by = auth.uid() AND last_message_id IS NULL AND avatar_url IS NULL);

-- A member's own row is his to read from the moment he joins (a manager who
-- joins a group reads the row he added).
DROP POLICY chat_participants_select ON public.chat_conversation_participants;
CREATE POLICY chat_participants_select ON public.chat_conversation_participants FOR SELECT TO authenticated
    USING (user_id = auth.uid() OR conversation_id IN (SELECT auth.my_conversation_ids()));
