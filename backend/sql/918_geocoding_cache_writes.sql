-- The shared geocoding cache holds what google-maps-operations geocode
-- computed on the server; nobody writes entries through the table (a
-- technician's own entry would move the point the next building is given).
-- Managers still empty it from the geocoding dashboard.
DROP POLICY geocoding_cache_insert ON public.geocoding_cache;
DROP POLICY geocoding_cache_update ON public.geocoding_cache;
