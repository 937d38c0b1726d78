-- Each bucket takes files up to the largest its program sends, as a hosted
-- storage bucket's file_size_limit: contract PDFs and the photos of paper
-- contracts, chat files (a video of 50 MB is the largest), issue and
-- maintenance media (a video of 100 MB), gallery photos (5 MB) and the
-- program's installers. The server's body limit for an upload follows it.
UPDATE storage.buckets SET file_size_limit = CASE id
    WHEN 'contracts' THEN 50 * 1024 * 1024
    WHEN 'chat-files' THEN 50 * 1024 * 1024
    WHEN 'issue-photos' THEN 100 * 1024 * 1024
    WHEN 'elevator-photos' THEN 5 * 1024 * 1024
    WHEN 'releases' THEN 256 * 1024 * 1024
END, updated_at = now()
WHERE id IN ('contracts', 'chat-files', 'issue-photos', 'elevator-photos', 'releases');
