-- The issue a completion makes of the unsolved checklist items is the work
-- of the technician who found them: it is assigned to the completing
-- technician (to the maintenance's technician when a manager completes it),
-- unless the report names one itself. It then stands in his assigned issues.
CREATE OR REPLACE FUNCTION public.create_issue_from_maintenance(issue_data jsonb, maintenance_id uuid,
                                                                link_type text DEFAULT 'issue_detected') RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
DECLARE
    stored jsonb;
    v_row jsonb;
BEGIN
    IF NOT auth.is_staff() THEN
        RAISE EXCEPTION 'only staff report issues' USING ERRCODE = '42501';
    END IF;
    IF $3 NOT IN ('issue_detected', 'repair', 'verification') THEN
        RAISE EXCEPTION 'unknown link type: %', $3 USING ERRCODE = '22023';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM public.maintenances m WHERE m.id = $2) THEN
        RAISE EXCEPTION 'maintenance % not found', $2 USING ERRCODE = 'PT404';
    END IF;
    IF $1 ? 'id' AND ($1 ->> 'id') <> '' THEN
        SELECT to_jsonb(i) INTO stored FROM public.issues i
        WHERE i.id::text = $1 ->> 'id' AND i.detected_during_maintenance_id = $2;
        IF stored IS NOT NULL THEN
            RETURN stored;
        END IF;
    END IF;
    v_row := $1 || jsonb_build_object('detected_during_maintenance_id', $2);
    IF coalesce(v_row ->> 'technician_id', '') = '' THEN
        v_row := v_row || jsonb_build_object('technician_id',
            CASE WHEN auth.is_technician() THEN auth.uid()
                 ELSE (SELECT m.technician_id FROM public.maintenances m WHERE m.id = $2) END);
    END IF;
    stored := logic.insert_issue_row(v_row);
    INSERT INTO public.issue_maintenance_links (issue_id, maintenance_id, link_type, created_by)
    VALUES ((stored ->> 'id')::uuid, $2, $3, auth.uid());
    RETURN stored;
END
$$;
