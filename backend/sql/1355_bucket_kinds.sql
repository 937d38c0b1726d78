-- Each bucket takes only the kinds of file its screens store, judged by the
-- bytes on every upload path (the storage interface and the actions alike):
-- contracts their PDFs and the photographed pages of paper contracts, chat
-- files photos, videos, PDFs and voice messages, issue photos the photos and
-- videos of field work, elevator photos photos. Files are served with the
-- type they were stored with and "X-Content-Type-Options: nosniff", so no
-- upload becomes a page of the backend's own address. The release
-- installers are the service's and keep no list.
UPDATE storage.buckets SET allowed_mime_types = ARRAY['application/pdf', 'image/*'], updated_at = now()
WHERE id = 'contracts';
UPDATE storage.buckets SET allowed_mime_types = ARRAY['image/*', 'video/*', 'application/pdf', 'audio/*'],
    updated_at = now()
WHERE id = 'chat-files';
UPDATE storage.buckets SET allowed_mime_types = ARRAY['image/*', 'video/*'], updated_at = now()
WHERE id = 'issue-photos';
UPDATE storage.buckets SET allowed_mime_types = ARRAY['image/*'], updated_at = now()
WHERE id = 'elevator-photos';
