-- The program's buckets and who may touch their objects. The server reads and
-- writes object rows as the caller, so these row rules decide every access
-- except public reads and signed addresses.

SET LOCAL client_min_messages = warning;

-- The file that holds an object's current bytes (objects are stored by
-- version, never by key, so a key cannot name a path on disk).
ALTER TABLE storage.objects ADD COLUMN version uuid NOT NULL DEFAULT gen_random_uuid();

INSERT INTO storage.buckets (id, name, public) VALUES
    ('contracts', 'contracts', false),
    ('chat-files', 'chat-files', false),
    ('issue-photos', 'issue-photos', true);

GRANT USAGE ON SCHEMA storage TO anon, authenticated, service_role;
GRANT SELECT ON storage.buckets TO anon, authenticated, service_role;
GRANT SELECT ON storage.objects TO anon;  -- no rule lets it see a row
GRANT SELECT, INSERT, UPDATE, DELETE ON storage.objects TO authenticated, service_role;

ALTER TABLE storage.buckets ENABLE ROW LEVEL SECURITY;
ALTER TABLE storage.objects ENABLE ROW LEVEL SECURITY;

CREATE POLICY buckets_select ON storage.buckets FOR SELECT TO anon, authenticated USING (true);

-- A contract's file may be read by whoever may read the contract; its path is
-- kept as the key, with "contracts/" before it, or inside a local path.
CREATE FUNCTION storage.contract_file_visible(object_name text) RETURNS boolean
LANGUAGE sql STABLE SECURITY INVOKER SET search_path = public, pg_temp AS $$
    SELECT EXISTS (
        SELECT 1 FROM public.contracts c
        WHERE c.file_path = object_name
           OR c.file_path = 'contracts/' || object_name
           OR right(c.file_path, length(object_name) + 11) = '/contracts/' || object_name)
$$;

-- Chat files live under the id of their conversation: "<conversation id>/...".
CREATE FUNCTION storage.in_my_conversation(object_name text) RETURNS boolean
LANGUAGE sql STABLE SECURITY INVOKER SET search_path = public, pg_temp AS $$
    SELECT split_part(object_name, '/', 1) IN (SELECT c::text FROM auth.my_conversation_ids() c)
$$;

REVOKE ALL ON FUNCTION storage.contract_file_visible(text), storage.in_my_conversation(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION storage.contract_file_visible(text), storage.in_my_conversation(text)
    TO authenticated, service_role;

-- contracts: the firm's staff write them; customers read their own
CREATE POLICY contracts_select ON storage.objects FOR SELECT TO authenticated
    USING (bucket_id = 'contracts' AND (auth.is_staff() OR storage.contract_file_visible(name)));
CREATE POLICY contracts_insert ON storage.objects FOR INSERT TO authenticated
    WITH CHECK (bucket_id = 'contracts' AND auth.is_staff());
CREATE POLICY contracts_update ON storage.objects FOR UPDATE TO authenticated
    USING (bucket_id = 'contracts' AND auth.is_staff()) WITH CHECK (bucket_id = 'contracts' AND auth.is_staff());
CREATE POLICY contracts_delete ON storage.objects FOR DELETE TO authenticated
    USING (bucket_id = 'contracts' AND auth.is_manager());

-- issue photos: public to read; staff add them, managers remove them
CREATE POLICY issue_photos_select ON storage.objects FOR SELECT TO authenticated
    USING (bucket_id = 'issue-photos');
CREATE POLICY issue_photos_insert ON storage.objects FOR INSERT TO authenticated
    WITH CHECK (bucket_id = 'issue-photos' AND auth.is_staff());
CREATE POLICY issue_photos_update ON storage.objects FOR UPDATE TO authenticated
    USING (bucket_id = 'issue-photos' AND auth.is_staff()) WITH CHECK (bucket_id = 'issue-photos' AND auth.is_staff());
CREATE POLICY issue_photos_delete ON storage.objects FOR DELETE TO authenticated
    USING (bucket_id = 'issue-photos' AND auth.is_manager());

-- chat files: the participants of the conversation; the sender removes them
CREATE POLICY chat_files_select ON storage.objects FOR SELECT TO authenticated
    USING (bucket_id = 'chat-files' AND storage.in_my_conversation(name));
CREATE POLICY chat_files_insert ON storage.objects FOR INSERT TO authenticated
    WITH CHECK (bucket_id = 'chat-files' AND owner = auth.uid() AND storage.in_my_conversation(name));
CREATE POLICY chat_files_update ON storage.objects FOR UPDATE TO authenticated
    USING (bucket_id = 'chat-files' AND owner = auth.uid())
    WITH CHECK (bucket_id = 'chat-files' AND owner = auth.uid() AND storage.in_my_conversation(name));
CREATE POLICY chat_files_delete ON storage.objects FOR DELETE TO authenticated
    USING (bucket_id = 'chat-files' AND owner = auth.uid());
