-- The scan of an elevator's label: the location checks it makes and the
-- on-site session it opens. Both are written by the edge functions only, in
-- the name of the token's user.

-- qr_location_events -------------------------------------------------------------
-- One row per location check of a device against an elevator's building.
CREATE TABLE IF NOT EXISTS public.qr_location_events (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    user_id uuid NOT NULL,
    elevator_id text NOT NULL,
    building_id uuid,
    device_latitude double precision NOT NULL,
    device_longitude double precision NOT NULL,
    building_latitude double precision,
    building_longitude double precision,
    distance_meters integer,
    max_distance_meters integer NOT NULL,
    is_valid boolean NOT NULL,
    validation_source text NOT NULL DEFAULT 'device_gps',
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT qr_location_events_user_id_fkey FOREIGN KEY (user_id) REFERENCES public.profiles (id) ON DELETE CASCADE,
    CONSTRAINT qr_location_events_elevator_id_fkey FOREIGN KEY (elevator_id)
        REFERENCES public.elevators (id) ON DELETE CASCADE,
    CONSTRAINT qr_location_events_building_id_fkey FOREIGN KEY (building_id)
        REFERENCES public.buildings (id) ON DELETE SET NULL
);
CREATE INDEX IF NOT EXISTS qr_location_events_user_idx ON public.qr_location_events (user_id, elevator_id, created_at);
CREATE INDEX IF NOT EXISTS qr_location_events_created_idx ON public.qr_location_events (created_at);

ALTER TABLE public.qr_location_events ENABLE ROW LEVEL SECURITY;
GRANT SELECT ON public.qr_location_events TO authenticated;
GRANT ALL ON public.qr_location_events TO service_role;
-- Managers read the log; a user reads his own checks. Nobody writes it
-- through the table interface.
CREATE POLICY qr_location_events_select ON public.qr_location_events FOR SELECT TO authenticated
    USING (auth.is_manager() OR user_id = auth.uid());

-- qr_sessions --------------------------------------------------------------------
-- At most one live session per user: opening one ends the others.
CREATE INDEX IF NOT EXISTS qr_sessions_elevator_idx ON public.qr_sessions (elevator_id, status);
