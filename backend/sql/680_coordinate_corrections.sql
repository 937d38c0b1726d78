-- Corrections of a building's coordinates made on site, and the period in
-- which a technician may not correct the same building again. Written by the
-- coordinate edge actions only (service rights); managers read the history.

CREATE TABLE IF NOT EXISTS public.building_coordinate_changes (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    building_id uuid NOT NULL,
    user_id uuid,
    elevator_id text,
    change_type text NOT NULL,
    old_latitude double precision,
    old_longitude double precision,
    new_latitude double precision,
    new_longitude double precision,
    device_latitude double precision,
    device_longitude double precision,
    device_distance_meters integer,
    change_reason text,
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT building_coordinate_changes_building_id_fkey FOREIGN KEY (building_id)
        REFERENCES public.buildings (id) ON DELETE CASCADE,
    CONSTRAINT building_coordinate_changes_user_id_fkey FOREIGN KEY (user_id)
        REFERENCES public.profiles (id) ON DELETE SET NULL,
    CONSTRAINT building_coordinate_changes_type_check
        CHECK (change_type IN ('technician_update', 'manager_update', 'period_reset'))
);
CREATE INDEX IF NOT EXISTS building_coordinate_changes_building_idx
    ON public.building_coordinate_changes (building_id, created_at);

ALTER TABLE public.building_coordinate_changes ENABLE ROW LEVEL SECURITY;
GRANT SELECT ON public.building_coordinate_changes TO authenticated;
GRANT ALL ON public.building_coordinate_changes TO service_role;
CREATE POLICY building_coordinate_changes_select ON public.building_coordinate_changes FOR SELECT TO authenticated
    USING (auth.is_manager());

-- The months a technician waits before correcting a building again, counted
-- from its last correction (a manager's reset lifts it).
CREATE OR REPLACE FUNCTION internal.coordinate_months_remaining(p_last timestamptz) RETURNS integer
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN p_last IS NULL OR p_last + interval '6 months' <= now() THEN 0
                ELSE greatest(1, ceil(extract(epoch FROM (p_last + interval '6 months' - now())) / (30.44 * 86400))::int)
           END
$$;
