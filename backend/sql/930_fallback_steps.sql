-- The program's ways around an edge action that gave no answer. Each is one
-- statement, so its steps commit together or not at all, and each runs with
-- the caller's rights: the row rules and guard triggers decide as they do for
-- the table path. A row the caller may not change is a refusal, not a quiet
-- success.

-- An issue with the rows that hang on it.
CREATE FUNCTION public.delete_issue_with_cascade(issue_id uuid) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
BEGIN
    DELETE FROM public.issue_maintenance_links l WHERE l.issue_id = $1;
    DELETE FROM public.technician_notes n WHERE n.issue_id = $1;
    DELETE FROM public.issue_photos p WHERE p.issue_id = $1;
    DELETE FROM public.related_issues r WHERE r.issue_id = $1 OR r.related_issue_id = $1;
    DELETE FROM public.replaced_parts r WHERE r.issue_id = $1;
    DELETE FROM public.issues i WHERE i.id = $1;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Arıza silinemedi (bulunamadı ya da yetki yok)' USING ERRCODE = '42501';
    END IF;
END
$$;
REVOKE ALL ON FUNCTION public.delete_issue_with_cascade(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.delete_issue_with_cascade(uuid) TO authenticated, service_role;

-- A technician for a maintenance; the status moves to assigned only while the
-- visit still waits.
CREATE FUNCTION public.assign_maintenance_directly(maintenance_id uuid, technician_id uuid, technician_name text)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
BEGIN
    UPDATE public.maintenances m
    SET technician_id = $2, technician_name = $3, updated_at = now(),
        status = CASE WHEN m.status IN ('pending', 'scheduled', 'assigned') THEN 'assigned' ELSE m.status END
    WHERE m.id = $1;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Bakım atanamadı (bulunamadı ya da yetki yok)' USING ERRCODE = '42501';
    END IF;
END
$$;
REVOKE ALL ON FUNCTION public.assign_maintenance_directly(uuid, uuid, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.assign_maintenance_directly(uuid, uuid, text) TO authenticated, service_role;

-- A completion: the maintenance row first (its guard triggers may refuse, and
-- then nothing else is written), the given end stamp over whatever a trigger
-- set, the elevator's last maintenance and the photos not yet stored.
CREATE FUNCTION public.complete_maintenance_directly(maintenance_id uuid, checklist jsonb, notes text,
                                                     next_maintenance_notes text, photos text[], parts_used jsonb,
                                                     end_stamp timestamptz)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
DECLARE
    v_elevator text;
BEGIN
    UPDATE public.maintenances m
    SET status = 'completed', end_time = $7, updated_at = now(), checklist_json = $2,
        photos = coalesce($5, '{}'), notes = $3, next_maintenance_notes = $4, replaced_parts = $6
    WHERE m.id = $1
    RETURNING m.elevator_id INTO v_elevator;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Bakım tamamlanamadı (bulunamadı ya da yetki yok)' USING ERRCODE = '42501';
    END IF;
    UPDATE public.maintenances m SET end_time = $7 WHERE m.id = $1;
    UPDATE public.elevators e SET last_maintenance_date = now(), updated_at = now() WHERE e.id = v_elevator;
    INSERT INTO public.maintenance_photos (maintenance_id, photo_url, uploaded_by, uploaded_at, description)
    SELECT $1, p.url, auth.uid(), now(), 'Maintenance completion photo'
    FROM unnest(coalesce($5, '{}')) WITH ORDINALITY AS p(url, n)
    WHERE p.url <> '' AND NOT EXISTS (SELECT 1 FROM public.maintenance_photos x
                                      WHERE x.maintenance_id = $1 AND x.photo_url = p.url)
    ORDER BY p.n;
END
$$;
REVOKE ALL ON FUNCTION public.complete_maintenance_directly(uuid, jsonb, text, text, text[], jsonb, timestamptz)
    FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.complete_maintenance_directly(uuid, jsonb, text, text, text[], jsonb, timestamptz)
    TO authenticated, service_role;
