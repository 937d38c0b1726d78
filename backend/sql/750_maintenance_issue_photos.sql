-- Photos of faults found during a maintenance live in "issue-photos/<maintenance id>/"
-- of the public bucket and arrive only through media-operations
-- (uploadMaintenanceIssuePhoto), which checks their type and size. Callers may
-- not write that folder themselves.

CREATE POLICY issue_photos_report_folder_insert ON storage.objects AS RESTRICTIVE FOR INSERT TO authenticated
    WITH CHECK (NOT (bucket_id = 'issue-photos' AND split_part(name, '/', 1) = 'issue-photos'));
CREATE POLICY issue_photos_report_folder_update ON storage.objects AS RESTRICTIVE FOR UPDATE TO authenticated
    USING (NOT (bucket_id = 'issue-photos' AND split_part(name, '/', 1) = 'issue-photos'))
    WITH CHECK (NOT (bucket_id = 'issue-photos' AND split_part(name, '/', 1) = 'issue-photos'));
