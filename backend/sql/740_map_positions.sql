-- Where the technicians were last located is for the managers' maps only: a
-- technician reads no position through the table interface nor through the
-- change feed (which sends each client only the rows it may read). The
-- positions are written by the technician-location function.
DROP POLICY IF EXISTS technician_locations_select ON public.technician_locations;
CREATE POLICY technician_locations_select ON public.technician_locations FOR SELECT TO authenticated
    USING (auth.is_manager());
