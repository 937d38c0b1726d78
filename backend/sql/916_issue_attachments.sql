-- The rows that hang on an issue or a visit are written as their edge
-- actions and procedures write them, whichever path asks:
-- - media (issue_photos, maintenance_photos): media-operations adds them as
--   the caller, a technician only to his own field work and in his own name;
--   managers remove any, a technician those he uploaded;
-- - issue_maintenance_links: create_issue_from_maintenance links the issue a
--   technician reports from his own visit; nothing else writes a link;
-- - related_issues and replaced_parts: no action writes them; the office's.
-- Removing an issue with all its rows stays the managers'.

-- Who uploaded a medium is the signed-in caller, on every path; it never changes.
CREATE FUNCTION internal.media_uploader() RETURNS trigger
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
BEGIN
    IF current_user NOT IN ('anon', 'authenticated') THEN
        RETURN NEW;
    END IF;
    NEW.uploaded_by := CASE WHEN TG_OP = 'INSERT' THEN auth.uid() ELSE OLD.uploaded_by END;
    RETURN NEW;
END
$$;
CREATE TRIGGER issue_photos_uploader BEFORE INSERT OR UPDATE ON public.issue_photos
    FOR EACH ROW EXECUTE FUNCTION internal.media_uploader();
CREATE TRIGGER maintenance_photos_uploader BEFORE INSERT OR UPDATE ON public.maintenance_photos
    FOR EACH ROW EXECUTE FUNCTION internal.media_uploader();

-- issue_photos ---------------------------------------------------------------------
DROP POLICY issue_photos_insert ON public.issue_photos;
CREATE POLICY issue_photos_insert ON public.issue_photos FOR INSERT TO authenticated
    WITH CHECK (auth.is_manager() OR (auth.is_technician() AND uploaded_by = auth.uid() AND issue_id IN (
        SELECT i.id FROM public.issues i WHERE auth.is_my_field_work(i.technician_id))));
DROP POLICY issue_photos_update ON public.issue_photos;
CREATE POLICY issue_photos_update ON public.issue_photos FOR UPDATE TO authenticated
    USING (auth.is_manager()) WITH CHECK (auth.is_manager());
DROP POLICY issue_photos_delete ON public.issue_photos;
CREATE POLICY issue_photos_delete ON public.issue_photos FOR DELETE TO authenticated
    USING (auth.is_manager() OR (auth.is_technician() AND uploaded_by = auth.uid()));

-- maintenance_photos ---------------------------------------------------------------
DROP POLICY maintenance_photos_insert ON public.maintenance_photos;
CREATE POLICY maintenance_photos_insert ON public.maintenance_photos FOR INSERT TO authenticated
    WITH CHECK (auth.is_manager() OR (auth.is_technician() AND uploaded_by = auth.uid() AND maintenance_id IN (
        SELECT m.id FROM public.maintenances m WHERE auth.is_my_field_work(m.technician_id))));
DROP POLICY maintenance_photos_delete ON public.maintenance_photos;
CREATE POLICY maintenance_photos_delete ON public.maintenance_photos FOR DELETE TO authenticated
    USING (auth.is_manager() OR (auth.is_technician() AND uploaded_by = auth.uid()));

-- issue_maintenance_links ----------------------------------------------------------
DROP POLICY issue_maintenance_links_insert ON public.issue_maintenance_links;
CREATE POLICY issue_maintenance_links_insert ON public.issue_maintenance_links FOR INSERT TO authenticated
    WITH CHECK (auth.is_manager() OR (auth.is_technician() AND created_by = auth.uid()
        AND maintenance_id IN (SELECT m.id FROM public.maintenances m WHERE auth.is_my_field_work(m.technician_id))
        AND issue_id IN (SELECT i.id FROM public.issues i WHERE auth.is_my_field_work(i.technician_id))));
DROP POLICY issue_maintenance_links_update ON public.issue_maintenance_links;
CREATE POLICY issue_maintenance_links_update ON public.issue_maintenance_links FOR UPDATE TO authenticated
    USING (auth.is_manager()) WITH CHECK (auth.is_manager());

-- related_issues -------------------------------------------------------------------
DROP POLICY related_issues_insert ON public.related_issues;
CREATE POLICY related_issues_insert ON public.related_issues FOR INSERT TO authenticated
    WITH CHECK (auth.is_manager());
DROP POLICY related_issues_update ON public.related_issues;
CREATE POLICY related_issues_update ON public.related_issues FOR UPDATE TO authenticated
    USING (auth.is_manager()) WITH CHECK (auth.is_manager());

-- replaced_parts -------------------------------------------------------------------
DROP POLICY replaced_parts_insert ON public.replaced_parts;
CREATE POLICY replaced_parts_insert ON public.replaced_parts FOR INSERT TO authenticated
    WITH CHECK (auth.is_manager());
DROP POLICY replaced_parts_update ON public.replaced_parts;
CREATE POLICY replaced_parts_update ON public.replaced_parts FOR UPDATE TO authenticated
    USING (auth.is_manager()) WITH CHECK (auth.is_manager());
