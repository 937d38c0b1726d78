-- The maintenance lists read a page at a time, newest first with the id
-- between visits of one instant: an index in that order lets the first page
-- of a firm's year of visits be read without sorting every one of them.
CREATE INDEX maintenances_date_id_idx ON public.maintenances (date DESC, id);
