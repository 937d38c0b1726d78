-- Table rules that let a lower role write more than the edge actions beside
-- them allow.

-- elevators ----------------------------------------------------------------------
-- The shared note of an elevator is changed by whoever scans its label: a
-- technician inside his session on it, as the rest of its technical data
-- (elevator-operations updateElevatorNotes runs as the caller).
CREATE OR REPLACE FUNCTION internal.guard_elevator_update() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_changed text[];
BEGIN
    IF current_user NOT IN ('anon', 'authenticated') OR auth.is_manager() THEN
        RETURN NEW;
    END IF;
    SELECT array_agg(n.key) INTO v_changed
    FROM jsonb_each(to_jsonb(NEW)) n
    WHERE n.key <> 'updated_at' AND n.value IS DISTINCT FROM (to_jsonb(OLD) -> n.key);
    IF v_changed IS NULL THEN
        RETURN NEW;
    END IF;
    IF NOT auth.is_technician() THEN
        RAISE EXCEPTION 'only the firm changes an elevator' USING ERRCODE = '42501';
    END IF;
    IF 'block_id' = ANY (v_changed) AND v_changed <@ ARRAY['block_id', 'block_name', 'custom_label'] THEN
        RETURN NEW;
    END IF;
    -- the field work records when the elevator was last maintained
    IF v_changed <@ ARRAY['last_maintenance_date', 'last_inspection_date'] THEN
        RETURN NEW;
    END IF;
    IF NOT v_changed <@ ARRAY['custom_label', 'name', 'serial_number', 'manufacturer', 'model', 'capacity_kg',
                              'floors_served', 'elevator_type', 'label_color', 'technical_specifications',
                              'notes'] THEN
        RAISE EXCEPTION 'technicians change only the technical data of an elevator' USING ERRCODE = '42501';
    END IF;
    IF NOT auth.in_my_qr_session(NEW.id) THEN
        RAISE EXCEPTION 'a technician changes an elevator only inside his QR session for it' USING ERRCODE = '42501';
    END IF;
    RETURN NEW;
END
$$;

-- periodic_maintenance_configs -----------------------------------------------------
-- Which month an elevator's periodic maintenance was last done is recorded by
-- the completion itself (internal.record_periodic_completion): staff open a
-- configuration, only managers change one.
DROP POLICY periodic_maintenance_configs_insert ON public.periodic_maintenance_configs;
CREATE POLICY periodic_maintenance_configs_insert ON public.periodic_maintenance_configs FOR INSERT
    TO authenticated WITH CHECK (auth.is_manager()
                                 OR (auth.is_staff() AND last_completed_month IS NULL AND last_completed_year IS NULL));
DROP POLICY periodic_maintenance_configs_update ON public.periodic_maintenance_configs;
CREATE POLICY periodic_maintenance_configs_update ON public.periodic_maintenance_configs FOR UPDATE
    TO authenticated USING (auth.is_manager()) WITH CHECK (auth.is_manager());

-- entity_status_history ------------------------------------------------------------
-- Activations and deactivations are the managers' (the edge actions that
-- record them are theirs; the procedures that record them for others run
-- with the owner's rights).
DROP POLICY entity_status_history_insert ON public.entity_status_history;
CREATE POLICY entity_status_history_insert ON public.entity_status_history FOR INSERT TO authenticated
    WITH CHECK (auth.is_manager());

-- contract_changes -----------------------------------------------------------------
-- A technician writes change entries only on the contracts he may read.
DROP POLICY contract_changes_insert ON public.contract_changes;
CREATE POLICY contract_changes_insert ON public.contract_changes FOR INSERT TO authenticated
    WITH CHECK (auth.is_staff() AND created_by = auth.uid()
                AND (auth.is_manager() OR contract_id IN (SELECT id FROM public.contracts)));

-- maintenance_photos -----------------------------------------------------------------
-- A technician adds and changes the photos of the visits he may change
-- (his own and unassigned ones), as maintenance-operations completes only those.
DROP POLICY maintenance_photos_insert ON public.maintenance_photos;
CREATE POLICY maintenance_photos_insert ON public.maintenance_photos FOR INSERT TO authenticated
    WITH CHECK (auth.is_manager() OR (auth.is_technician() AND maintenance_id IN (
        SELECT m.id FROM public.maintenances m WHERE auth.is_my_field_work(m.technician_id))));
DROP POLICY maintenance_photos_update ON public.maintenance_photos;
CREATE POLICY maintenance_photos_update ON public.maintenance_photos FOR UPDATE TO authenticated
    USING (auth.is_manager() OR (auth.is_technician() AND maintenance_id IN (
        SELECT m.id FROM public.maintenances m WHERE auth.is_my_field_work(m.technician_id))))
    WITH CHECK (auth.is_manager() OR (auth.is_technician() AND maintenance_id IN (
        SELECT m.id FROM public.maintenances m WHERE auth.is_my_field_work(m.technician_id))));

-- elevator_photos --------------------------------------------------------------------
-- A technician changes or removes (marks removed) the photos he uploaded, as
-- elevator-photo-operations lets him; the guard keeps where and whose a photo is.
DROP POLICY elevator_photos_update ON public.elevator_photos;
CREATE POLICY elevator_photos_update ON public.elevator_photos FOR UPDATE TO authenticated
    USING (auth.is_manager() OR (auth.is_technician() AND uploaded_by = auth.uid()))
    WITH CHECK (auth.is_manager() OR (auth.is_technician() AND uploaded_by = auth.uid()));
