-- Procedures of the issue services: creation from a row, creation during a
-- maintenance, status changes, the technician's submission and the manager's
-- resolution with parts. They run as the caller, so the row rules of issues
-- apply; the manager-only ones check the role themselves.

-- Helpers that procedures call as the caller: reachable by the request roles
-- (unlike internal) but not through the table interface (unlike public).
CREATE SCHEMA logic;
REVOKE ALL ON SCHEMA logic FROM PUBLIC;
GRANT USAGE ON SCHEMA logic TO authenticated, service_role;
ALTER DEFAULT PRIVILEGES IN SCHEMA logic REVOKE EXECUTE ON FUNCTIONS FROM PUBLIC;
ALTER DEFAULT PRIVILEGES IN SCHEMA logic GRANT EXECUTE ON FUNCTIONS TO authenticated, service_role;

CREATE FUNCTION logic.is_issue_status(status text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT status IN ('reported', 'inProgress', 'paused', 'PendingApproval', 'resolved')
$$;

CREATE FUNCTION logic.is_payment_status(status text) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT status IN ('free', 'paid', 'unpaid')
$$;

-- Inserts one issue from a row object: the keys that are columns of issues,
-- the rest left to the columns' defaults. Returns the stored row.
CREATE FUNCTION logic.insert_issue_row(row_data jsonb) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SET search_path = public, pg_temp AS $$
DECLARE
    cols text;
    stored jsonb;
BEGIN
    IF row_data IS NULL OR jsonb_typeof(row_data) <> 'object' THEN
        RAISE EXCEPTION 'issue data must be an object' USING ERRCODE = '22023';
    END IF;
    IF NOT (row_data ? 'elevator_id') OR jsonb_typeof(row_data -> 'elevator_id') <> 'string' THEN
        RAISE EXCEPTION 'elevator_id is required' USING ERRCODE = '23502';
    END IF;
    IF row_data ? 'status' AND NOT logic.is_issue_status(row_data ->> 'status') THEN
        RAISE EXCEPTION 'unknown issue status: %', row_data ->> 'status' USING ERRCODE = '22023';
    END IF;
    SELECT string_agg(quote_ident(c.column_name), ', ' ORDER BY c.ordinal_position) INTO cols
    FROM information_schema.columns c
    WHERE c.table_schema = 'public' AND c.table_name = 'issues'
      AND row_data ? c.column_name AND row_data -> c.column_name <> 'null'::jsonb;
    EXECUTE format('INSERT INTO public.issues (%s) SELECT %s FROM jsonb_populate_record(NULL::public.issues, $1) '
                   'RETURNING to_jsonb(issues.*)', cols, cols)
        INTO stored USING row_data;
    RETURN stored;
END
$$;

-- Only managers approve: the approval flag and date are theirs.
CREATE OR REPLACE FUNCTION internal.guard_issue_approval() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF current_user NOT IN ('anon', 'authenticated') OR auth.is_manager() THEN
        RETURN NEW;
    END IF;
    IF TG_OP = 'INSERT' THEN
        IF coalesce(NEW.is_manager_approved, false) OR NEW.manager_approval_date IS NOT NULL THEN
            RAISE EXCEPTION 'only managers approve issues' USING ERRCODE = '42501';
        END IF;
    ELSIF NEW.is_manager_approved IS DISTINCT FROM OLD.is_manager_approved
          OR NEW.manager_approval_date IS DISTINCT FROM OLD.manager_approval_date THEN
        RAISE EXCEPTION 'only managers approve issues' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER issues_guard_approval BEFORE INSERT OR UPDATE ON public.issues
    FOR EACH ROW EXECUTE FUNCTION internal.guard_issue_approval();

CREATE FUNCTION public.create_issue_from_maintenance(issue_data jsonb, maintenance_id uuid,
                                                     link_type text DEFAULT 'issue_detected') RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
DECLARE
    stored jsonb;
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
    stored := logic.insert_issue_row($1 || jsonb_build_object('detected_during_maintenance_id', $2));
    INSERT INTO public.issue_maintenance_links (issue_id, maintenance_id, link_type, created_by)
    VALUES ((stored ->> 'id')::uuid, $2, $3, auth.uid());
    RETURN stored;
END
$$;

CREATE FUNCTION public.force_update_issue_status(issue_id uuid, new_status text) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
BEGIN
    IF NOT logic.is_issue_status($2) THEN
        RAISE EXCEPTION 'unknown issue status: %', $2 USING ERRCODE = '22023';
    END IF;
    UPDATE public.issues i SET status = $2, updated_at = now(),
        resolved_at = CASE WHEN $2 = 'resolved' THEN coalesce(i.resolved_at, now()) ELSE i.resolved_at END
    WHERE i.id = $1;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'issue % not found', $1 USING ERRCODE = 'PT404';
    END IF;
END
$$;

CREATE FUNCTION public.direct_update_issue_status(issue_id uuid, new_status text, new_updated_at timestamptz,
                                                  new_start_time timestamptz) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
BEGIN
    IF NOT logic.is_issue_status($2) THEN
        RAISE EXCEPTION 'unknown issue status: %', $2 USING ERRCODE = '22023';
    END IF;
    UPDATE public.issues i SET status = $2, updated_at = coalesce($3, now()), start_time = coalesce($4, i.start_time)
    WHERE i.id = $1;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'issue % not found', $1 USING ERRCODE = 'PT404';
    END IF;
END
$$;

-- A manager's resolution with a priced part list, in one statement. Remarks
-- and a payment status that are not given keep what the issue holds.
CREATE FUNCTION public.issue_update_with_parts(p_issue_id uuid, p_replaced_parts text, p_parts_cost numeric,
                                               p_labor_cost numeric, p_total_cost numeric,
                                               p_payment_status text DEFAULT NULL,
                                               p_manager_remarks text DEFAULT NULL) RETURNS void
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
BEGIN
    IF NOT auth.is_manager() AND auth.role() IS DISTINCT FROM 'service_role' THEN
        RAISE EXCEPTION 'only managers resolve issues with costs' USING ERRCODE = '42501';
    END IF;
    IF p_payment_status IS NOT NULL AND NOT logic.is_payment_status(p_payment_status) THEN
        RAISE EXCEPTION 'unknown payment status: %', p_payment_status USING ERRCODE = '22023';
    END IF;
    UPDATE public.issues i SET
        replaced_parts_notes = coalesce(p_replaced_parts, i.replaced_parts_notes),
        parts_cost = coalesce(p_parts_cost, 0),
        labor_cost = coalesce(p_labor_cost, 0),
        total_cost = coalesce(p_total_cost, coalesce(p_parts_cost, 0) + coalesce(p_labor_cost, 0)),
        payment_status = coalesce(p_payment_status, i.payment_status),
        manager_remarks = coalesce(p_manager_remarks, i.manager_remarks),
        status = 'resolved',
        is_manager_approved = true,
        manager_approval_date = now(),
        resolved_at = coalesce(i.resolved_at, now()),
        updated_at = now()
    WHERE i.id = p_issue_id;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'issue % not found', p_issue_id USING ERRCODE = 'PT404';
    END IF;
END
$$;

-- The technician's resolution: stored and moved to pending approval.
CREATE FUNCTION public.submit_issue_for_approval_rpc(p_issue_id uuid, p_resolution_notes text DEFAULT NULL,
                                                     p_replaced_parts_notes text DEFAULT NULL,
                                                     p_images text[] DEFAULT NULL,
                                                     p_checklist_items text DEFAULT NULL,
                                                     p_elevator_id text DEFAULT NULL,
                                                     p_building_name text DEFAULT NULL,
                                                     p_end_time timestamptz DEFAULT NULL,
                                                     p_start_time timestamptz DEFAULT NULL,
                                                     p_technician_name text DEFAULT NULL) RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
DECLARE
    checklist jsonb;
    stored jsonb;
BEGIN
    IF NOT auth.is_staff() THEN
        RAISE EXCEPTION 'only staff submit resolutions' USING ERRCODE = '42501';
    END IF;
    IF p_checklist_items IS NOT NULL AND btrim(p_checklist_items) <> '' THEN
        BEGIN
            checklist := p_checklist_items::jsonb;
        EXCEPTION WHEN others THEN
            RAISE EXCEPTION 'p_checklist_items is not JSON' USING ERRCODE = '22023';
        END;
        IF jsonb_typeof(checklist) <> 'array' THEN
            RAISE EXCEPTION 'p_checklist_items must be a list' USING ERRCODE = '22023';
        END IF;
    END IF;
    UPDATE public.issues i SET
        status = 'PendingApproval',
        resolution_notes = coalesce(p_resolution_notes, i.resolution_notes),
        replaced_parts_notes = coalesce(p_replaced_parts_notes, i.replaced_parts_notes),
        images = coalesce(p_images, i.images),
        checklist_items = coalesce(checklist, i.checklist_items),
        building_name = coalesce(p_building_name, i.building_name),
        end_time = coalesce(p_end_time, i.end_time),
        start_time = coalesce(p_start_time, i.start_time),
        technician_name = coalesce(p_technician_name, i.technician_name),
        updated_at = now()
    WHERE i.id = p_issue_id AND (p_elevator_id IS NULL OR i.elevator_id = p_elevator_id)
    RETURNING to_jsonb(i.*) INTO stored;
    IF stored IS NULL THEN
        RAISE EXCEPTION 'issue % not found', p_issue_id USING ERRCODE = 'PT404';
    END IF;
    RETURN stored;
END
$$;

GRANT EXECUTE ON FUNCTION public.create_issue_from_maintenance(jsonb, uuid, text),
    public.force_update_issue_status(uuid, text),
    public.direct_update_issue_status(uuid, text, timestamptz, timestamptz),
    public.issue_update_with_parts(uuid, text, numeric, numeric, numeric, text, text),
    public.submit_issue_for_approval_rpc(uuid, text, text, text[], text, text, text, timestamptz, timestamptz, text)
    TO authenticated, service_role;
