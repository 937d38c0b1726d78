-- A stored contract file (a signed contract, with the customer's identity
-- number and signatures) is replaced only by whoever stored it or by a
-- manager: upload-contract-file stores with upsert and the storage interface
-- takes an upsert too, and both let any technician overwrite any contract's
-- file before.
DROP POLICY contracts_update ON storage.objects;
CREATE POLICY contracts_update ON storage.objects FOR UPDATE TO authenticated
    USING (bucket_id = 'contracts' AND (auth.is_manager() OR (auth.is_technician() AND owner = auth.uid())))
    WITH CHECK (bucket_id = 'contracts' AND (auth.is_manager() OR (auth.is_technician() AND owner = auth.uid())));
