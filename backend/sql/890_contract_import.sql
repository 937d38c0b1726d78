-- Photos of a paper contract that a manager imports, in page order. They
-- arrive through media-operations (uploadContractPhoto), which stores the file
-- in the private "contracts" bucket; one row per page, so sending a page again
-- replaces it instead of adding another.
CREATE TABLE public.contract_photos (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    contract_id uuid NOT NULL,
    photo_url text NOT NULL,
    storage_key text,
    photo_order integer NOT NULL,
    media_type text NOT NULL DEFAULT 'image',
    file_size bigint,
    uploaded_by uuid,
    uploaded_at timestamptz NOT NULL DEFAULT now(),
    description text,
    is_import_photo boolean NOT NULL DEFAULT true,
    CONSTRAINT contract_photos_contract_id_fkey FOREIGN KEY (contract_id)
        REFERENCES public.contracts (id) ON DELETE CASCADE,
    CONSTRAINT contract_photos_uploaded_by_fkey FOREIGN KEY (uploaded_by)
        REFERENCES public.profiles (id) ON DELETE SET NULL,
    CONSTRAINT contract_photos_order_check CHECK (photo_order BETWEEN 1 AND 10),
    CONSTRAINT contract_photos_contract_id_photo_order_key UNIQUE (contract_id, photo_order)
);

ALTER TABLE public.contract_photos ENABLE ROW LEVEL SECURITY;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.contract_photos TO authenticated, service_role;

-- Staff and those who see the contract read its photos; only managers write
-- them, as only managers may call the import's actions.
CREATE POLICY contract_photos_select ON public.contract_photos FOR SELECT TO authenticated
    USING (auth.is_staff() OR contract_id IN (SELECT id FROM public.contracts));
CREATE POLICY contract_photos_write ON public.contract_photos FOR ALL TO authenticated
    USING (auth.is_manager()) WITH CHECK (auth.is_manager());
