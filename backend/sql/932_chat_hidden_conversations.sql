-- Deleting a one-to-one conversation hides it for the member who deletes it,
-- until a newer message arrives or he opens it again; the other member keeps
-- it with its messages. Neither member removes it, nor the other member, on
-- the table path either.
ALTER TABLE public.chat_conversation_participants ADD COLUMN hidden_at timestamptz;

DROP POLICY chat_conversations_delete ON public.chat_conversations;
CREATE POLICY chat_conversations_delete ON public.chat_conversations FOR DELETE TO authenticated
    USING (created_by = auth.uid() AND type <> 'one_to_one');

DROP POLICY chat_participants_delete ON public.chat_conversation_participants;
CREATE POLICY chat_participants_delete ON public.chat_conversation_participants FOR DELETE TO authenticated
    USING ((user_id = auth.uid() OR conversation_id IN (SELECT auth.my_created_conversation_ids()))
           AND NOT EXISTS (SELECT 1 FROM public.chat_conversations c
                           WHERE c.id = conversation_id AND c.type = 'one_to_one'));
