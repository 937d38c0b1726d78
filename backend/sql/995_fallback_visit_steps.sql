-- The visit's fallback steps allow what the actions beside them allow. An
-- assignment names the technician's stored name and only a technician, as
-- assignMaintenance does, so no caller puts another name on his work. A
-- completion refuses a cancelled visit and ends it at the moment of the call:
-- the action stamps now(), so a stamp away from it would date the visit back.

CREATE OR REPLACE FUNCTION public.assign_maintenance_directly(maintenance_id uuid, technician_id uuid,
                                                              technician_name text)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
DECLARE
    v_name text;
    v_technician boolean;
BEGIN
    SELECT coalesce(p.name, '') INTO v_name FROM public.profiles p WHERE p.id = $2 AND p.role = 'technician';
    v_technician := FOUND;
    UPDATE public.maintenances m
    SET technician_id = $2, technician_name = coalesce(v_name, ''), updated_at = now(),
        status = CASE WHEN m.status IN ('pending', 'scheduled', 'assigned') THEN 'assigned' ELSE m.status END
    WHERE m.id = $1;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Bakım atanamadı (bulunamadı ya da yetki yok)' USING ERRCODE = '42501';
    END IF;
    -- after the row rules, so a caller who may not change the visit hears that first
    IF NOT v_technician THEN
        RAISE EXCEPTION 'Teknisyen bulunamadı' USING ERRCODE = 'PT404';
    END IF;
END
$$;

CREATE OR REPLACE FUNCTION public.complete_maintenance_directly(maintenance_id uuid, checklist jsonb, notes text,
                                                                next_maintenance_notes text, photos text[],
                                                                parts_used jsonb, end_stamp timestamptz)
RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
DECLARE
    v_elevator text;
BEGIN
    -- the completion is stamped with the database's time, as the action stamps it: a device's
    -- clock (end_stamp) can be wrong, and it must neither backdate a visit nor refuse it
    IF (SELECT m.status FROM public.maintenances m WHERE m.id = $1) = 'canceled' THEN
        RAISE EXCEPTION 'İptal edilmiş bir bakım tamamlanamaz' USING ERRCODE = '42501';
    END IF;
    UPDATE public.maintenances m
    SET status = 'completed', end_time = now(), updated_at = now(), checklist_json = $2,
        photos = coalesce($5, '{}'), notes = $3, next_maintenance_notes = $4, replaced_parts = $6
    WHERE m.id = $1
    RETURNING m.elevator_id INTO v_elevator;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Bakım tamamlanamadı (bulunamadı ya da yetki yok)' USING ERRCODE = '42501';
    END IF;
    -- again, after whatever a trigger of the status change stamped
    UPDATE public.maintenances m SET end_time = now() WHERE m.id = $1;
    PERFORM logic.record_maintenance_done($1);
    INSERT INTO public.maintenance_photos (maintenance_id, photo_url, uploaded_by, uploaded_at, description)
    SELECT $1, p.url, auth.uid(), now(), 'Maintenance completion photo'
    FROM unnest(coalesce($5, '{}')) WITH ORDINALITY AS p(url, n)
    WHERE p.url <> '' AND NOT EXISTS (SELECT 1 FROM public.maintenance_photos x
                                      WHERE x.maintenance_id = $1 AND x.photo_url = p.url)
    ORDER BY p.n;
END
$$;
