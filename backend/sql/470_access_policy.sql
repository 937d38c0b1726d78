-- One access policy per table, the same on every path: the row rules and
-- guard triggers below hold for the table interface, for the procedures that
-- run as the caller and for the edge actions, which run their statements as
-- the caller too. Functions with owner rights check the role themselves.

-- profiles -------------------------------------------------------------------
-- Managers change any profile; everyone else only their own.
DROP POLICY profiles_update ON public.profiles;
CREATE POLICY profiles_update ON public.profiles FOR UPDATE TO authenticated
    USING (auth.is_manager() OR id = auth.uid())
    WITH CHECK (auth.is_manager() OR id = auth.uid());

-- Tokens take their role from the profile, so nobody changes his own role or
-- activity, a manager neither; only managers change anyone's role.
-- Technicians keep the buildings the firm gave them; building managers also
-- their status and customer code.
CREATE OR REPLACE FUNCTION internal.guard_profile_update() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF current_user NOT IN ('anon', 'authenticated') THEN
        RETURN NEW;
    END IF;
    IF NEW.id IS DISTINCT FROM OLD.id THEN
        RAISE EXCEPTION 'a profile id cannot change' USING ERRCODE = '42501';
    END IF;
    IF OLD.id = auth.uid() AND NEW.role IS DISTINCT FROM OLD.role THEN
        RAISE EXCEPTION 'an account cannot change its own role' USING ERRCODE = '42501';
    END IF;
    IF OLD.id = auth.uid() AND NEW.is_active IS DISTINCT FROM OLD.is_active THEN
        RAISE EXCEPTION 'an account cannot change its own activity' USING ERRCODE = '42501';
    END IF;
    IF auth.is_manager() THEN
        RETURN NEW;
    END IF;
    IF NEW.role IS DISTINCT FROM OLD.role THEN
        RAISE EXCEPTION 'only managers may change a role' USING ERRCODE = '42501';
    END IF;
    IF NEW.building_ids IS DISTINCT FROM OLD.building_ids THEN
        RAISE EXCEPTION 'only managers assign buildings' USING ERRCODE = '42501';
    END IF;
    IF auth.is_building_manager() AND (NEW.status IS DISTINCT FROM OLD.status
            OR NEW.customer_code IS DISTINCT FROM OLD.customer_code) THEN
        RAISE EXCEPTION 'these profile fields are kept by the firm' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;

-- issues ---------------------------------------------------------------------
-- A technician works his own issues and unassigned ones (working one makes
-- it his); he hands none to someone else.
CREATE OR REPLACE FUNCTION auth.is_my_field_work(p_technician_id uuid) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT auth.is_manager() OR (auth.is_technician() AND (p_technician_id IS NULL OR p_technician_id = auth.uid()))
$$;
REVOKE ALL ON FUNCTION auth.is_my_field_work(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION auth.is_my_field_work(uuid) TO authenticated, service_role;

DROP POLICY issues_insert ON public.issues;
CREATE POLICY issues_insert ON public.issues FOR INSERT TO authenticated
    WITH CHECK (auth.is_my_field_work(technician_id));
DROP POLICY issues_update ON public.issues;
CREATE POLICY issues_update ON public.issues FOR UPDATE TO authenticated
    USING (auth.is_my_field_work(technician_id)) WITH CHECK (auth.is_my_field_work(technician_id));

-- Technicians move an issue along the field workflow only (into work, paused,
-- submitted for approval); resolving it and every approval field (the flag,
-- its date, costs, payment status, remarks) are the managers'.
CREATE OR REPLACE FUNCTION internal.guard_issue_approval() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF current_user NOT IN ('anon', 'authenticated') OR auth.is_manager() THEN
        RETURN NEW;
    END IF;
    IF TG_OP = 'INSERT' THEN
        IF coalesce(NEW.is_manager_approved, false) OR NEW.manager_approval_date IS NOT NULL
           OR NEW.status = 'resolved' OR NEW.payment_status IS NOT NULL
           OR coalesce(NEW.manager_remarks, '') <> ''
           OR coalesce(NEW.parts_cost, 0) <> 0 OR coalesce(NEW.labor_cost, 0) <> 0
           OR coalesce(NEW.total_cost, 0) <> 0 THEN
            RAISE EXCEPTION 'only managers approve issues' USING ERRCODE = '42501';
        END IF;
        RETURN NEW;
    END IF;
    IF NEW.is_manager_approved IS DISTINCT FROM OLD.is_manager_approved
       OR NEW.manager_approval_date IS DISTINCT FROM OLD.manager_approval_date
       OR NEW.payment_status IS DISTINCT FROM OLD.payment_status
       OR NEW.manager_remarks IS DISTINCT FROM OLD.manager_remarks
       OR NEW.parts_cost IS DISTINCT FROM OLD.parts_cost
       OR NEW.labor_cost IS DISTINCT FROM OLD.labor_cost
       OR NEW.total_cost IS DISTINCT FROM OLD.total_cost THEN
        RAISE EXCEPTION 'only managers approve issues' USING ERRCODE = '42501';
    END IF;
    IF OLD.status = 'resolved' THEN
        RAISE EXCEPTION 'a resolved issue is changed by managers only' USING ERRCODE = '42501';
    END IF;
    IF NEW.status IS DISTINCT FROM OLD.status AND NEW.status NOT IN ('inProgress', 'paused', 'PendingApproval') THEN
        RAISE EXCEPTION 'only managers set an issue %', NEW.status USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;

-- maintenances ---------------------------------------------------------------
-- As maintenance-operations: a technician changes only his own or unassigned
-- visits, and creates them for himself or for nobody.
DROP POLICY maintenances_insert ON public.maintenances;
CREATE POLICY maintenances_insert ON public.maintenances FOR INSERT TO authenticated
    WITH CHECK (auth.is_my_field_work(technician_id));
DROP POLICY maintenances_update ON public.maintenances;
CREATE POLICY maintenances_update ON public.maintenances FOR UPDATE TO authenticated
    USING (auth.is_my_field_work(technician_id)) WITH CHECK (auth.is_my_field_work(technician_id));

-- buildings ------------------------------------------------------------------
-- Every building write is a manager's: the table rule says so already; the
-- building move is a procedure with owner rights, so it says so itself.
CREATE OR REPLACE FUNCTION public.transfer_building_atomic(building_id text, from_customer_id text, to_customer_id text)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_building uuid;
    v_from uuid;
    v_to uuid;
    v_manager uuid;
    v_name text;
    v_to_role text;
    v_to_name text;
    v_to_phone text;
BEGIN
    IF NOT auth.is_manager() AND auth.role() IS DISTINCT FROM 'service_role' THEN
        RETURN jsonb_build_object('success', false, 'error', 'Only managers may transfer buildings');
    END IF;
    BEGIN
        v_building := transfer_building_atomic.building_id::uuid;
        v_from := transfer_building_atomic.from_customer_id::uuid;
        v_to := transfer_building_atomic.to_customer_id::uuid;
    EXCEPTION WHEN invalid_text_representation THEN
        RETURN jsonb_build_object('success', false, 'error', 'Invalid building or customer id');
    END;
    IF v_building IS NULL OR v_from IS NULL OR v_to IS NULL THEN
        RETURN jsonb_build_object('success', false, 'error', 'Building and both customers are required');
    END IF;

    SELECT b.manager_id, b.name INTO v_manager, v_name FROM public.buildings b WHERE b.id = v_building FOR UPDATE;
    IF NOT FOUND THEN
        RETURN jsonb_build_object('success', false, 'error', 'Building not found');
    END IF;
    IF v_manager IS DISTINCT FROM v_from THEN
        RETURN jsonb_build_object('success', false, 'error', 'The building does not belong to the giving customer');
    END IF;
    IF v_from = v_to THEN
        RETURN jsonb_build_object('success', true, 'building_id', v_building, 'moved', false);
    END IF;

    SELECT p.role, p.name, p.phone INTO v_to_role, v_to_name, v_to_phone
    FROM public.profiles p WHERE p.id = v_to FOR UPDATE;
    IF NOT FOUND THEN
        RETURN jsonb_build_object('success', false, 'error', 'Receiving customer not found');
    END IF;
    IF v_to_role <> 'buildingManager' THEN
        RETURN jsonb_build_object('success', false, 'error', 'The receiving account is not a customer');
    END IF;

    UPDATE public.buildings b SET manager_id = v_to, updated_at = now() WHERE b.id = v_building;
    UPDATE public.profiles p
    SET building_ids = array_remove(p.building_ids, v_building::text), updated_at = now()
    WHERE p.id = v_from;
    UPDATE public.profiles p
    SET building_ids = CASE WHEN v_building::text = ANY (p.building_ids) THEN p.building_ids
                            ELSE array_append(p.building_ids, v_building::text) END,
        updated_at = now()
    WHERE p.id = v_to;
    UPDATE public.elevators e
    SET manager_name = v_to_name, manager_contact = v_to_phone, updated_at = now()
    WHERE e.building_id = v_building;

    RETURN jsonb_build_object('success', true, 'building_id', v_building, 'building_name', v_name,
                              'from_customer_id', v_from, 'to_customer_id', v_to, 'moved', true);
END
$$;

-- The contracts of a building that one customer signed, handed to the
-- customer who now has the building (managers only). Either side of the
-- building move may come first: the building must belong to one of the two.
CREATE FUNCTION public.transfer_building_contracts(building_id text, from_customer_id text, to_customer_id text)
RETURNS jsonb
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
#variable_conflict use_column
DECLARE
    v_building uuid;
    v_from uuid;
    v_to uuid;
    v_manager uuid;
    v_role text;
    v_to_name text;
    v_moved integer;
BEGIN
    IF NOT auth.is_manager() AND auth.role() IS DISTINCT FROM 'service_role' THEN
        RETURN jsonb_build_object('success', false, 'error', 'Only managers may transfer contracts');
    END IF;
    BEGIN
        v_building := transfer_building_contracts.building_id::uuid;
        v_from := transfer_building_contracts.from_customer_id::uuid;
        v_to := transfer_building_contracts.to_customer_id::uuid;
    EXCEPTION WHEN invalid_text_representation THEN
        RETURN jsonb_build_object('success', false, 'error', 'Invalid building or customer id');
    END;
    IF v_building IS NULL OR v_from IS NULL OR v_to IS NULL THEN
        RETURN jsonb_build_object('success', false, 'error', 'Building and both customers are required');
    END IF;
    SELECT b.manager_id INTO v_manager FROM public.buildings b WHERE b.id = v_building FOR UPDATE;
    IF NOT FOUND THEN
        RETURN jsonb_build_object('success', false, 'error', 'Building not found');
    END IF;
    SELECT p.role INTO v_role FROM public.profiles p WHERE p.id = v_from;
    IF NOT FOUND OR v_role <> 'buildingManager' THEN
        RETURN jsonb_build_object('success', false, 'error', 'The giving account is not a customer');
    END IF;
    SELECT p.role, p.name INTO v_role, v_to_name FROM public.profiles p WHERE p.id = v_to;
    IF NOT FOUND OR v_role <> 'buildingManager' THEN
        RETURN jsonb_build_object('success', false, 'error', 'The receiving account is not a customer');
    END IF;
    IF v_from = v_to THEN
        RETURN jsonb_build_object('success', true, 'transferred_count', 0);
    END IF;
    IF v_manager IS DISTINCT FROM v_from AND v_manager IS DISTINCT FROM v_to THEN
        RETURN jsonb_build_object('success', false, 'error', 'The building belongs to neither customer');
    END IF;

    UPDATE public.contracts c
    SET customer_id = v_to, customer_name = coalesce(v_to_name, c.customer_name), updated_at = now()
    WHERE c.building_id = v_building AND c.customer_id = v_from;
    GET DIAGNOSTICS v_moved = ROW_COUNT;
    RETURN jsonb_build_object('success', true, 'transferred_count', v_moved);
END
$$;
REVOKE ALL ON FUNCTION public.transfer_building_contracts(text, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.transfer_building_contracts(text, text, text) TO authenticated, service_role;
