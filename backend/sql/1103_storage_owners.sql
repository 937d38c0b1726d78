-- Who may write, overwrite, list and read a stored file follows the record
-- its folder belongs to, as that record's own rules say:
-- issue-photos: "issues/<issue>/" and "<issue>/" are the issue's (its
--   technician and managers write them, whoever may see the issue reads
--   them); "maintenances/<visit>/" and "issue-photos/<visit>/" the visit's;
--   "note_<n>/" the photos of a note being written, its uploader's;
-- elevator-photos: "<elevator>/" the elevator's (staff write, whoever may see
--   the elevator reads).
-- Only the uploader or a manager overwrites a file; removals stay the
-- managers' (the media actions remove their uploader's on his behalf).
-- Public addresses of the public buckets stay readable by their address,
-- as the program shows them.

SET LOCAL client_min_messages = warning;

-- The id a folder name stands for, or null when it is none.
CREATE FUNCTION storage.uuid_of(p_text text) RETURNS uuid
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN p_text ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' THEN p_text::uuid END
$$;

-- The issue or visit an issue-photos key belongs to: ('issue', id) or ('maintenance', id).
CREATE FUNCTION storage.issue_photo_owner(object_name text, OUT kind text, OUT id uuid)
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN split_part(object_name, '/', 1) = 'issues' THEN 'issue'
                WHEN split_part(object_name, '/', 1) IN ('maintenances', 'issue-photos') THEN 'maintenance'
                WHEN storage.uuid_of(split_part(object_name, '/', 1)) IS NOT NULL THEN 'issue' END,
           CASE WHEN split_part(object_name, '/', 1) IN ('issues', 'maintenances', 'issue-photos')
                THEN storage.uuid_of(split_part(object_name, '/', 2))
                ELSE storage.uuid_of(split_part(object_name, '/', 1)) END
$$;

-- Whether the caller may see the record of the folder (its row rules decide: run as the caller).
CREATE FUNCTION storage.issue_photo_visible(object_name text) RETURNS boolean
LANGUAGE sql STABLE SECURITY INVOKER SET search_path = public, pg_temp AS $$
    SELECT CASE o.kind
               WHEN 'issue' THEN EXISTS (SELECT 1 FROM public.issues i WHERE i.id = o.id)
               WHEN 'maintenance' THEN EXISTS (SELECT 1 FROM public.maintenances m WHERE m.id = o.id)
               ELSE false END
    FROM storage.issue_photo_owner(object_name) o
$$;

-- Whether the caller may add files to the folder: managers to any; others to
-- the field work they may change and the photos of a note they write.
CREATE FUNCTION storage.issue_photo_writable(object_name text) RETURNS boolean
LANGUAGE sql STABLE SECURITY INVOKER SET search_path = public, pg_temp AS $$
    SELECT CASE
               WHEN auth.is_manager() THEN true
               WHEN split_part(object_name, '/', 1) ~ '^note_[0-9]{1,16}$' THEN auth.is_staff()
               WHEN o.kind = 'issue' THEN EXISTS (SELECT 1 FROM public.issues i
                                                  WHERE i.id = o.id AND auth.is_my_field_work(i.technician_id))
               WHEN o.kind = 'maintenance' THEN EXISTS (SELECT 1 FROM public.maintenances m
                                                        WHERE m.id = o.id AND auth.is_my_field_work(m.technician_id))
               ELSE auth.is_manager() END
    FROM storage.issue_photo_owner(object_name) o
$$;

-- Whether the caller may see the elevator of an elevator-photos folder.
CREATE FUNCTION storage.elevator_photo_visible(object_name text) RETURNS boolean
LANGUAGE sql STABLE SECURITY INVOKER SET search_path = public, pg_temp AS $$
    SELECT EXISTS (SELECT 1 FROM public.elevators e WHERE e.id = split_part(object_name, '/', 1))
$$;

REVOKE ALL ON FUNCTION storage.uuid_of(text), storage.issue_photo_owner(text), storage.issue_photo_visible(text),
    storage.issue_photo_writable(text), storage.elevator_photo_visible(text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION storage.uuid_of(text), storage.issue_photo_owner(text), storage.issue_photo_visible(text),
    storage.issue_photo_writable(text), storage.elevator_photo_visible(text) TO authenticated, service_role;

-- issue-photos ---------------------------------------------------------------------
DROP POLICY issue_photos_select ON storage.objects;
CREATE POLICY issue_photos_select ON storage.objects FOR SELECT TO authenticated
    USING (bucket_id = 'issue-photos' AND (auth.is_manager() OR owner = auth.uid() OR storage.issue_photo_visible(name)));
DROP POLICY issue_photos_insert ON storage.objects;
CREATE POLICY issue_photos_insert ON storage.objects FOR INSERT TO authenticated
    WITH CHECK (bucket_id = 'issue-photos' AND auth.is_staff() AND storage.issue_photo_writable(name));
DROP POLICY issue_photos_update ON storage.objects;
CREATE POLICY issue_photos_update ON storage.objects FOR UPDATE TO authenticated
    USING (bucket_id = 'issue-photos' AND (auth.is_manager() OR (auth.is_technician() AND owner = auth.uid())))
    WITH CHECK (bucket_id = 'issue-photos' AND (auth.is_manager() OR (auth.is_technician() AND owner = auth.uid()))
                AND storage.issue_photo_writable(name));

-- elevator-photos ------------------------------------------------------------------
DROP POLICY elevator_photos_files_select ON storage.objects;
CREATE POLICY elevator_photos_files_select ON storage.objects FOR SELECT TO authenticated
    USING (bucket_id = 'elevator-photos' AND (auth.is_staff() OR storage.elevator_photo_visible(name)));
DROP POLICY elevator_photos_files_insert ON storage.objects;
CREATE POLICY elevator_photos_files_insert ON storage.objects FOR INSERT TO authenticated
    WITH CHECK (bucket_id = 'elevator-photos' AND auth.is_staff() AND storage.elevator_photo_visible(name));
