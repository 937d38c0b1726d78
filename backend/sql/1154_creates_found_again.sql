-- A create that the program sends again (a retry, or its fallback after an
-- answer that came too late or not at all) carries the id it was given on
-- the device, or a key of its own, and finds the row the first one made
-- instead of making a second.

-- The periodic start with the visit's own id: a new visit takes it, and the
-- same start again (the first answer lost) answers the visit the first one
-- made, or the caller's own running visit of the month the fallback made.
CREATE OR REPLACE FUNCTION pg_temp.periodic_start_with_id() RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    definition text := pg_get_functiondef('logic.start_periodic_maintenance(text, text)'::regprocedure);
    pieces text[][] := ARRAY[
        ARRAY['logic.start_periodic_maintenance(p_elevator_id text, p_technician_name text)',
              'logic.start_periodic_maintenance(p_elevator_id text, p_technician_name text, p_id uuid)'],
        ARRAY['PERFORM pg_advisory_xact_lock(hashtext(''periodic_start:'' || p_elevator_id));',
              'PERFORM pg_advisory_xact_lock(hashtext(''periodic_start:'' || p_elevator_id));
    IF p_id IS NOT NULL AND EXISTS (SELECT 1 FROM public.maintenances m WHERE m.id = p_id) THEN
        IF EXISTS (SELECT 1 FROM public.maintenances m WHERE m.id = p_id AND m.elevator_id = p_elevator_id
                   AND m.is_periodic AND m.technician_id = auth.uid()
                   AND lower(m.status) IN (''inprogress'', ''paused'')) THEN
            RETURN p_id;
        END IF;
        IF NOT EXISTS (SELECT 1 FROM public.maintenances m WHERE m.id = p_id AND m.elevator_id = p_elevator_id
                       AND m.is_periodic AND lower(m.status) = ''scheduled'' AND m.start_time IS NULL) THEN
            RAISE EXCEPTION ''Bu bakım kimliği başka bir bakıma ait'' USING ERRCODE = ''PT409'';
        END IF;
    END IF;
    SELECT m.id INTO v_id FROM public.maintenances m
    WHERE m.elevator_id = p_elevator_id AND m.is_periodic AND m.technician_id = auth.uid()
      AND lower(m.status) IN (''inprogress'', ''paused'')
      AND coalesce(m.maintenance_year, extract(year FROM m.date AT TIME ZONE ''Europe/Istanbul'')::integer) = v_year
      AND coalesce(m.maintenance_month, extract(month FROM m.date AT TIME ZONE ''Europe/Istanbul'')::integer) = v_month;
    IF FOUND THEN
        RETURN v_id;
    END IF;'],
        ARRAY['INSERT INTO public.maintenances (elevator_id, technician_id,',
              'INSERT INTO public.maintenances (id, elevator_id, technician_id,'],
        ARRAY['VALUES (p_elevator_id, auth.uid(), v_name,',
              'VALUES (coalesce(p_id, gen_random_uuid()), p_elevator_id, auth.uid(), v_name,']];
BEGIN
    FOR i IN 1 .. array_length(pieces, 1) LOOP
        IF position(pieces[i][1] IN definition) = 0 THEN
            RAISE EXCEPTION 'logic.start_periodic_maintenance does not hold %', pieces[i][1];
        END IF;
        definition := replace(definition, pieces[i][1], pieces[i][2]);
    END LOOP;
    EXECUTE definition;
END
$$;
SELECT pg_temp.periodic_start_with_id();

CREATE OR REPLACE FUNCTION logic.start_periodic_maintenance(p_elevator_id text, p_technician_name text)
RETURNS uuid
LANGUAGE sql VOLATILE SECURITY INVOKER SET search_path = public, pg_temp AS $$
    SELECT logic.start_periodic_maintenance(p_elevator_id, p_technician_name, NULL::uuid)
$$;

-- An elevator added outside the contract carries the key of the form that
-- added it ("creation_key" of its data): the same form sent again finds it.
ALTER TABLE public.elevators ADD COLUMN IF NOT EXISTS creation_key uuid;
CREATE UNIQUE INDEX IF NOT EXISTS elevators_creation_key_idx ON public.elevators (creation_key)
    WHERE creation_key IS NOT NULL;

CREATE FUNCTION internal.add_elevator_outside_contract_once(p_building_id uuid, p_block_id uuid, p_data jsonb,
                                                            p_contract_id uuid)
RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
    v_key uuid;
    v_id text;
BEGIN
    IF coalesce(p_data ->> 'creation_key', '') ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' THEN
        v_key := (p_data ->> 'creation_key')::uuid;
        PERFORM pg_advisory_xact_lock(hashtext('elevator_creation:' || v_key::text));
        SELECT e.id INTO v_id FROM public.elevators e WHERE e.creation_key = v_key;
        IF FOUND THEN
            IF NOT EXISTS (SELECT 1 FROM public.elevators e WHERE e.id = v_id AND e.building_id = p_building_id) THEN
                RAISE EXCEPTION 'Bu kayıt anahtarı başka bir asansöre ait' USING ERRCODE = 'PT409';
            END IF;
            RETURN v_id;
        END IF;
    END IF;
    v_id := internal.add_elevator_outside_contract(p_building_id, p_block_id, p_data - 'creation_key', p_contract_id);
    IF v_key IS NOT NULL THEN
        UPDATE public.elevators e SET creation_key = v_key WHERE e.id = v_id;
    END IF;
    RETURN v_id;
END
$$;
REVOKE ALL ON FUNCTION internal.add_elevator_outside_contract_once(uuid, uuid, jsonb, uuid) FROM PUBLIC;

-- The procedure path as before, found again by the same key.
SELECT internal.mend_function('public.add_elevator_outside_contract_final_fix_v8(uuid, uuid, text, jsonb, uuid)',
                              'RETURN internal.add_elevator_outside_contract(',
                              'RETURN internal.add_elevator_outside_contract_once(');

-- An account opened with the program's key for it: the same opening sent
-- again (its answer lost) finds the account instead of being refused for the
-- e-mail the first one took. Written only by customer-operations createUser.
CREATE TABLE internal.account_requests (
    request_key uuid PRIMARY KEY,
    user_id uuid NOT NULL,
    created_by uuid,
    password_sent boolean NOT NULL DEFAULT false,
    created_at timestamptz NOT NULL DEFAULT now()
);
REVOKE ALL ON internal.account_requests FROM PUBLIC;
